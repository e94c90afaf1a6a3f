#include "LinkTcpCliente.h"

namespace korva::peripherals {

LinkTcpCliente::LinkTcpCliente(QObject *parent)
    : LinkDispositivo(parent)
    , m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { emit recebido(m_socket->readAll(), SemOrigem); });
    connect(m_socket, &QTcpSocket::errorOccurred, this,
        [this](QAbstractSocket::SocketError) { emit erro(m_socket->errorString()); });
}

QString LinkTcpCliente::descricao() const
{
    return m_host + QLatin1Char(':') + QString::number(m_porta);
}

void LinkTcpCliente::setEndereco(const QString &host, quint16 porta)
{
    m_host = host;
    m_porta = porta;
}

bool LinkTcpCliente::abrir()
{
    m_socket->abort();
    m_socket->connectToHost(m_host, m_porta);
    return m_socket->state() != QAbstractSocket::UnconnectedState;
}

void LinkTcpCliente::fechar()
{
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
}

bool LinkTcpCliente::escrever(const QByteArray &dados, quint64)
{
    return aberto() && m_socket->write(dados) == dados.size();
}

bool LinkTcpCliente::aguardarConexao(int milissegundos)
{
    const auto estado = m_socket->state();
    if (estado == QAbstractSocket::HostLookupState || estado == QAbstractSocket::ConnectingState)
        m_socket->waitForConnected(milissegundos);
    return aberto();
}

} // namespace korva::peripherals
