#pragma once

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// Identifies the box of a reading and checks it (product, pre-label, pieces, weight, markers); a check that
// fails leaves its code in the box's error.
void VerificarCaixa(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida);

} // namespace korva::station
