#pragma once

#include <QString>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class LeitorCaixa;
class SaidaCiclo;

// A cycle broken by an unexpected failure (message: its text): the log line, the conveyor's answer, the
// ERROR_9999 row and the grid reload. Nothing escapes: the run is ending, and the row must still be attempted.
void RegistrarErroGeral(const ExecucaoEstacao &execucao, DadosCaixa &caixa, const QString &mensagem,
    LeitorCaixa &leitor, SaidaCiclo &saida);

} // namespace korva::station
