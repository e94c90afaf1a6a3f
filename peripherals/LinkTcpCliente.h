#pragma once

#include "LinkDispositivo.h"

#include <QTcpSocket>

namespace korva::peripherals {

// A client connection to a device that listens (a network scale, the Aplipack conveyor). It remembers the
// address it was asked for, which the socket forgets when the connection fails, so warnings can name it.
class LinkTcpCliente : public LinkDispositivo
{
    Q_OBJECT
public:
    explicit LinkTcpCliente(QObject *parent = nullptr);

    Tipo tipo() const override { return Tipo::TcpCliente; }
    QString descricao() const override;
    // Starts connecting to the address set last; the connection completes later (aguardarConexao()).
    bool abrir() override;
    void fechar() override;
    bool aberto() const override { return m_socket->state() == QAbstractSocket::ConnectedState; }
    bool escrever(const QByteArray &dados, quint64 origem = SemOrigem) override;

    void setEndereco(const QString &host, quint16 porta);
    QString host() const { return m_host; }
    quint16 portaPedida() const { return m_porta; }

    // A connection under way gets this long to complete; true when connected.
    bool aguardarConexao(int milissegundos);

    QTcpSocket &socket() { return *m_socket; }

private:
    QTcpSocket *m_socket;
    QString m_host;
    quint16 m_porta = 0;
};

} // namespace korva::peripherals
