#pragma once

#include "LinkDispositivo.h"

#include <QHash>
#include <QHostAddress>
#include <QSet>
#include <QTcpServer>

#include <algorithm>

class QTcpSocket;
class QTimer;

namespace korva::peripherals {

// A listening port that conveyors connect to (Torfresma, WR Automação). Every accepted connection gets its own
// origin number; an answer goes to the connection its text came from, never to whichever client connected first.
//
// The port is guarded: it may listen on one address only, accept one peer only, hold a bounded number of
// connections and close one that has been silent too long. A connection it refuses is closed before a byte of it
// is read.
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

    // Set before abrir(). The address to listen on (default every address).
    void setEndereco(const QHostAddress &endereco) { m_endereco = endereco; }
    // The only peer accepted; a null address accepts any.
    void setPermitido(const QHostAddress &permitido) { m_permitido = permitido; }
    // Connections held at once (at least 1); one more is refused.
    void setMaximoConexoes(int maximo) { m_maximo = std::max(1, maximo); }
    // A connection that receives nothing for this long is closed; 0 never closes one.
    void setOciosoMs(int ms) { m_ociosoMs = std::max(0, ms); }

signals:
    void conexaoAceita(quint64 origem);
    // A connection was refused (a peer other than the permitted one, or one past the limit). Said once per peer
    // for a run of the port, and once each time the limit is reached, so that a peer retrying cannot flood the
    // log.
    void conexaoRecusada(const QString &motivo);
    // A connection was closed for having been silent too long.
    void conexaoOciosa(quint64 origem);

private:
    void aceitar();
    // Closes a connection unread; the reason, when there is one, is signalled.
    void recusar(QTcpSocket *cliente, const QString &motivo);
    // Drops a connection as if it had gone: its framing state goes with it.
    void encerrar(quint64 origem);

    QTcpServer *m_servidor;
    QHash<quint64, QTcpSocket *> m_clientes;
    QHash<quint64, QTimer *> m_ociosos;
    quint64 m_proxima = 1;
    quint16 m_porta = 0;
    QHostAddress m_endereco = QHostAddress::Any;
    QHostAddress m_permitido;
    int m_maximo = 4;
    int m_ociosoMs = 0;
    QSet<QString> m_recusados;
    bool m_limiteDito = false;
};

} // namespace korva::peripherals
