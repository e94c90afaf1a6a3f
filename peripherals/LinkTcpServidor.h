#pragma once

#include "LinkDispositivo.h"

#include <QHash>
#include <QTcpServer>

class QTcpSocket;

namespace korva::peripherals {

// A listening port that conveyors connect to (Torfresma, WR Automação). Every accepted connection gets its own
// origin number; an answer goes to the connection its text came from, never to whichever client connected first.
class LinkTcpServidor : public LinkDispositivo
{
    Q_OBJECT
public:
    explicit LinkTcpServidor(QObject *parent = nullptr);

    Tipo tipo() const override { return Tipo::TcpServidor; }
    QString descricao() const override;
    bool abrir() override;
    // Stops listening and drops every connection.
    void fechar() override;
    bool aberto() const override { return m_servidor->isListening(); }
    // To the connection origem; without one, to the newest open connection.
    bool escrever(const QByteArray &dados, quint64 origem = SemOrigem) override;

    void setPorta(quint16 porta) { m_porta = porta; }
    // The port it listens on (the one picked when asked for 0).
    quint16 porta() const;
    int conexoes() const { return int(m_clientes.size()); }

signals:
    void conexaoAceita(quint64 origem);

private:
    void aceitar();

    QTcpServer *m_servidor;
    QHash<quint64, QTcpSocket *> m_clientes;
    quint64 m_proxima = 1;
    quint16 m_porta = 0;
};

} // namespace korva::peripherals
