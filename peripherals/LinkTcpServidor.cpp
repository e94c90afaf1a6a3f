#include "LinkTcpServidor.h"

#include <QTcpSocket>

namespace korva::peripherals {

LinkTcpServidor::LinkTcpServidor(QObject *parent)
    : LinkDispositivo(parent)
    , m_servidor(new QTcpServer(this))
{
    connect(m_servidor, &QTcpServer::newConnection, this, &LinkTcpServidor::aceitar);
    connect(m_servidor, &QTcpServer::acceptError, this,
        [this](QAbstractSocket::SocketError) { emit erro(m_servidor->errorString()); });
}

QString LinkTcpServidor::descricao() const
{
    return QStringLiteral("0.0.0.0:") + QString::number(porta());
}

quint16 LinkTcpServidor::porta() const
{
    return m_servidor->isListening() ? m_servidor->serverPort() : m_porta;
}

bool LinkTcpServidor::abrir()
{
    if (m_servidor->isListening())
        return true;
    if (m_servidor->listen(QHostAddress::Any, m_porta))
        return true;
    emit erro(m_servidor->errorString());
    return false;
}

void LinkTcpServidor::fechar()
{
    const auto clientes = m_clientes;
    m_clientes.clear();
    for (QTcpSocket *cliente : clientes) {
        cliente->disconnect(this);
        cliente->abort();
        cliente->deleteLater();
    }
    m_servidor->close();
}

bool LinkTcpServidor::escrever(const QByteArray &dados, quint64 origem)
{
    if (origem == SemOrigem && !m_clientes.isEmpty()) {
        // The newest connection is the conveyor's current one.
        origem = *std::max_element(m_clientes.keyBegin(), m_clientes.keyEnd());
    }
    QTcpSocket *cliente = m_clientes.value(origem);
    if (!cliente || cliente->state() != QAbstractSocket::ConnectedState)
        return false;
    if (cliente->write(dados) != dados.size())
        return false;
    // Handed to the system now: an answer followed at once by the link's closing still goes out.
    cliente->flush();
    return true;
}

void LinkTcpServidor::aceitar()
{
    while (QTcpSocket *cliente = m_servidor->nextPendingConnection()) {
        const quint64 origem = m_proxima++;
        m_clientes.insert(origem, cliente);
        connect(cliente, &QTcpSocket::readyRead, this,
            [this, cliente, origem] { emit recebido(cliente->readAll(), origem); });
        connect(cliente, &QTcpSocket::disconnected, this, [this, cliente, origem] {
            if (m_clientes.remove(origem) > 0) {
                cliente->deleteLater();
                emit conexaoEncerrada(origem);
            }
        });
        emit conexaoAceita(origem);
    }
}

} // namespace korva::peripherals
