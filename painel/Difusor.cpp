/*
 * Holds the open page WebSockets and the latest message, sending each published message to all of
 * them and the latest one to each newcomer; a socket whose unsent bytes exceed the limit is
 * dropped instead.
 */
#include "Difusor.h"

#include <QWebSocket>

namespace korva::painel {

Difusor::Difusor(int maxClientes, qint64 limiteBytes, QObject *parent)
    : QObject(parent)
    , m_maxClientes(maxClientes)
    , m_limiteBytes(limiteBytes)
{ }

Difusor::~Difusor()
{
    for (QWebSocket *socket : std::as_const(m_clientes)) {
        // Disconnecting first keeps the disconnected lambda from editing m_clientes while this
        // loop walks it.
        socket->disconnect(this);
        socket->abort();
    }
}

void Difusor::aceitar(std::unique_ptr<QWebSocket> novo)
{
    // Parented before the limit check so a refused socket is still owned and freed. With the
    // default 200 open, the 201st is closed with code 1013.
    QWebSocket *socket = novo.release();
    socket->setParent(this);
    if (clientes() >= m_maxClientes) {
        socket->close(QWebSocketProtocol::CloseCode(1013) /* try again later */, QStringLiteral("limite de páginas"));
        socket->deleteLater();
        return;
    }
    // The page only listens.
    socket->setMaxAllowedIncomingMessageSize(1024);
    socket->setMaxAllowedIncomingFrameSize(1024);
    m_clientes.append(socket);
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        m_clientes.removeOne(socket);
        socket->deleteLater();
    });
    if (!m_atual.isEmpty())
        enviar(socket);
}

void Difusor::publicar(const QByteArray &mensagem)
{
    m_atual = mensagem;
    // Iterates a copy because enviar may remove the socket from m_clientes.
    for (QWebSocket *socket : QList<QWebSocket *>(m_clientes))
        enviar(socket);
}

void Difusor::enviar(QWebSocket *socket)
{
    // Checked before queuing, so one message may go past the limit; the next publication then
    // drops that page.
    if (socket->bytesToWrite() > m_limiteBytes) {
        m_clientes.removeOne(socket);
        socket->abort();
        socket->deleteLater();
        return;
    }
    socket->sendTextMessage(QString::fromUtf8(m_atual));
}

} // namespace korva::painel
