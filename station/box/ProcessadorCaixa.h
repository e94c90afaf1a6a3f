#pragma once

#include "SepararLote.h"

#include <memory>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// Takes a box the reader has just read through the steps that check and record it. Reading thread. Gives true
// when the box was recorded; otherwise the reason it was refused is in the box's error.
class ProcessadorCaixa
{
public:
    virtual ~ProcessadorCaixa() = default;
    virtual bool VerificarEGravar(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida) = 0;
};

// The station's own steps, in their order: identification and checks, order resolution, lot separation,
// recording, label job.
std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixa();
// The same with the pseudo-random source that draws the lots' sample positions.
std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixaComSorteio(Sorteio sorteio);
// The same steps without the label job: what a box costs the database alone, for the load runner and the
// benchmarks (a station never runs without its labels).
std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixaSemEtiqueta();

} // namespace korva::station
