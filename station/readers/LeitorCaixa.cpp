/*
 * Gives each LeitorCaixa hook an empty default, so a reader overrides only what its supplier uses.
 */
#include "LeitorCaixa.h"

#include "Espera.h"

namespace korva::station {

void LeitorCaixa::VerificarPerifericos(ExecucaoEstacao &) { }
void LeitorCaixa::Aguardando() { }
void LeitorCaixa::Sincronizar() { }
void LeitorCaixa::ParadaEstacao() { }
void LeitorCaixa::DesconectarThread() { }
void LeitorCaixa::RespostaGravada(const DadosCaixa &) { }
void LeitorCaixa::RespostaRecusa(const DadosCaixa &, const ErroCaixa &) { }
void LeitorCaixa::RespostaErroGeral(const DadosCaixa &, const QString &) { }
void LeitorCaixa::Encerrar() { }

QString LeitorSemDispositivo::LeituraEsteira(std::stop_token parada, const QString &, DadosCaixa &, SaidaCiclo &)
{
    // Waits for the stop and returns an empty reading, so this station never processes a box.
    peripherals::aguardarParada(parada);
    return {};
}

} // namespace korva::station
