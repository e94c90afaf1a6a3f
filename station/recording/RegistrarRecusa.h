#pragma once

#include <QtGlobal>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class LeitorCaixa;
class SaidaCiclo;

// A refused box: its error row, its error label when its line asks for one, the conveyor's answer, then back to
// waiting with the grid reloaded. idErro is the error row's id, taken on the first call: a call done again after a
// lost connection writes the same row, once.
void RegistrarRecusa(
    const ExecucaoEstacao &execucao, const DadosCaixa &caixa, LeitorCaixa &leitor, SaidaCiclo &saida, qint64 &idErro);

} // namespace korva::station
