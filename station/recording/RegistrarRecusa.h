#pragma once

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class LeitorCaixa;
class SaidaCiclo;

// A refused box: its error row, its error label when its line asks for one, the conveyor's answer, then back to
// waiting with the grid reloaded.
void RegistrarRecusa(const ExecucaoEstacao &execucao, const DadosCaixa &caixa, LeitorCaixa &leitor, SaidaCiclo &saida);

} // namespace korva::station
