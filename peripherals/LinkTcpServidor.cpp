#include "LinkTcpServidor.h"

#include <QTcpSocket>
#include <QTimer>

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
    const QString endereco = m_endereco == QHostAddress::Any ? QStringLiteral("0.0.0.0") : m_endereco.toString();
    return endereco + QLatin1Char(':') + QString::number(porta());
}

quint16 LinkTcpServidor::porta() const
{
    return m_servidor->isListening() ? m_servidor->serverPort() : m_porta;
}

bool LinkTcpServidor::abrir()
{
    if (m_servidor->isListening())
        return true;
    m_recusados.clear();
    m_limiteDito = false;
    if (m_servidor->listen(m_endereco, m_porta))
        return true;
    emit erro(m_servidor->errorString());
    return false;
}

void LinkTcpServidor::fechar()
{
    const auto clientes = m_clientes;
    m_clientes.clear();
    qDeleteAll(m_ociosos);
    m_ociosos.clear();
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

void LinkTcpServidor::recusar(QTcpSocket *cliente, const QString &motivo)
{
    cliente->abort();
    cliente->deleteLater();
    if (!motivo.isEmpty())
        emit conexaoRecusada(motivo);
}

void LinkTcpServidor::aceitar()
{
    while (QTcpSocket *cliente = m_servidor->nextPendingConnection()) {
        // A dual-stack port sees an IPv4 peer as ::ffff:a.b.c.d.
        const QHostAddress par = cliente->peerAddress();
        bool v4 = false;
        const quint32 ipv4 = par.toIPv4Address(&v4);
        const QString host = v4 ? QHostAddress(ipv4).toString() : par.toString();
        if (!m_permitido.isNull() && !par.isEqual(m_permitido, QHostAddress::TolerantConversion)) {
            const bool novo = !m_recusados.contains(host);
            m_recusados.insert(host);
            recusar(cliente,
                novo ? QStringLiteral("Conexão recusada de %1: a esteira da linha é %2")
                           .arg(host, m_permitido.toString())
                     : QString());
            continue;
        }
        if (m_clientes.size() >= m_maximo) {
            recusar(cliente,
                m_limiteDito ? QString()
                             : QStringLiteral("Conexão recusada de %1: limite de %2 conexões").arg(host).arg(m_maximo));
            m_limiteDito = true;
            continue;
        }

        const quint64 origem = m_proxima++;
        m_clientes.insert(origem, cliente);
        QTimer *ocioso = nullptr;
        if (m_ociosoMs > 0) {
            ocioso = new QTimer(this);
            ocioso->setSingleShot(true);
            ocioso->setInterval(m_ociosoMs);
            connect(ocioso, &QTimer::timeout, this, [this, origem] {
                encerrar(origem);
                emit conexaoOciosa(origem);
            });
            m_ociosos.insert(origem, ocioso);
            ocioso->start();
        }
        connect(cliente, &QTcpSocket::readyRead, this, [this, cliente, origem, ocioso] {
            if (ocioso)
                ocioso->start();
            emit recebido(cliente->readAll(), origem);
        });
        connect(cliente, &QTcpSocket::disconnected, this, [this, origem] { encerrar(origem); });
        emit conexaoAceita(origem);
    }
}

void LinkTcpServidor::encerrar(quint64 origem)
{
    QTcpSocket *cliente = m_clientes.take(origem);
    if (!cliente)
        return;
    // It may be the timer that is firing.
    if (QTimer *ocioso = m_ociosos.take(origem)) {
        ocioso->stop();
        ocioso->deleteLater();
    }
    cliente->disconnect(this);
    cliente->abort();
    cliente->deleteLater();
    if (m_clientes.size() < m_maximo)
        m_limiteDito = false;
    emit conexaoEncerrada(origem);
}

} // namespace korva::peripherals
