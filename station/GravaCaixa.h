#pragma once

#include <QString>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// The label job of a recorded box: fills the job from the box, runs the label thread and waits for it; a label
// that fails refuses nothing already recorded but leaves its error.
void GravaCaixa(
    const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida, int quantidade, const QString &numeroCaixa);

} // namespace korva::station
