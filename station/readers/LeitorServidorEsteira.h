#pragma once

#include "LeitorEsteira.h"

#include <QHostAddress>

namespace korva::peripherals {
class LinkTcpServidor;
}

namespace korva::station {

// The Torfresma and WR Automação conveyors: the station listens on the line's port, the conveyor connects and
// sends one read string per box (or its failure marker). A Torfresma conveyor is answered for every box it sent
// ("200: Transação OK", "400: " and the error, "500: " and the error of a broken cycle); a WR Automação conveyor
// only for a broken cycle. Each answer goes, Latin-1, on the connection the box's text came from.
class LeitorServidorEsteira : public LeitorEsteira
{
public:
    // GUI thread; fornecedor is Fornecedor::Torfresma or Fornecedor::WRAutomacao.
    LeitorServidorEsteira(ContextoEstacao &contexto, const QString &fornecedor);
    ~LeitorServidorEsteira() override;

    // Listens on port_automatizacao of the line (for "TODAS", of the user's first line of the supplier), on the
    // address and with the limits of the station's settings, and, when the line names host_automatizacao, for
    // that conveyor only; the operator is warned when the port cannot be opened.
    void VerificarPerifericos(ExecucaoEstacao &execucao) override;
    // Waits for the next text: a failure marker refuses the box; a text equal to the one last taken is passed
    // over; one equal to the previous cycle's read string gives no reading.
    QString LeituraEsteira(
        std::stop_token parada, const QString &anterior, DadosCaixa &caixa, SaidaCiclo &saida) override;
    void DesconectarThread() override;
    void Encerrar() override;

    void RespostaGravada(const DadosCaixa &caixa) override;
    void RespostaRecusa(const DadosCaixa &caixa, const ErroCaixa &erro) override;
    void RespostaErroGeral(const DadosCaixa &caixa, const QString &texto) override;

    // GUI thread; null until VerificarPerifericos has run.
    peripherals::LinkTcpServidor *ssServerAutomatizacao() const { return m_servidor; }

private:
    // GUI thread: the conveyor's address (a name is looked up).
    QHostAddress enderecoDaEsteira(const QString &host);
    // Reading thread: hands the answer to the GUI thread for the connection of the text last taken.
    void responder(const QString &resposta);

    const QString m_fornecedor;
    peripherals::LinkTcpServidor *m_servidor = nullptr;
    // Reading thread: where the text last taken came from (no link yet: the newest connection).
    TextoEsteira m_origem;
};

} // namespace korva::station
