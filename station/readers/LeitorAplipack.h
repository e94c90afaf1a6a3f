#pragma once

#include "LeitorEsteira.h"

#include <QAbstractSocket>

class QTimer;

namespace korva::peripherals {
class LinkTcpCliente;
}

namespace korva::station {

// The Aplipack conveyor: the station connects to the line's host and port and the conveyor sends one fixed-position
// text per box (or "NO LEIDO"); the station answers nothing. A connection that drops, or never came up, is tried
// again with a growing pause, so a conveyor that restarts needs no restart of the station.
class LeitorAplipack : public LeitorEsteira
{
public:
    // Pauses between reconnection attempts: the first, doubled after each failure up to the last.
    static constexpr int ReconexaoInicial = 250;
    static constexpr int ReconexaoMaxima = 8000;

    explicit LeitorAplipack(ContextoEstacao &contexto);
    ~LeitorAplipack() override;

    // Connects to host_automatizacao:port_automatizacao of the line (for "TODAS", of the user's first Aplipack
    // line); the operator is warned when the connection cannot be made, and the station keeps trying.
    void VerificarPerifericos(ExecucaoEstacao &execucao) override;
    // Waits for the next conveyor text that differs from the one last taken and gives its read string; a refused
    // box leaves its error in the box and an empty reading.
    QString LeituraEsteira(
        std::stop_token parada, const QString &anterior, DadosCaixa &caixa, SaidaCiclo &saida) override;
    void DesconectarThread() override;
    void Encerrar() override;

    // GUI thread; null until VerificarPerifericos has run.
    peripherals::LinkTcpCliente *ssClientAutomatizacao() const { return m_cliente; }

private:
    // The box of one conveyor text: its fields, its pre-label and line, and its read string.
    QString lerTexto(const QString &texto, DadosCaixa &caixa);

    // GUI thread: keeps the connection up while the station runs.
    void estadoMudou(QAbstractSocket::SocketState estado);
    void fechar();

    peripherals::LinkTcpCliente *m_cliente = nullptr;
    QTimer *m_reconexao = nullptr;
    int m_pausa = ReconexaoInicial;
    // The connection is wanted (from the set-up to the stop).
    bool m_ativa = false;
    // The connection is down and the diagnostic log has said so.
    bool m_foraDoAr = false;
};

} // namespace korva::station
