#include "SaidaDispositivo.h"

#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <unistd.h>

namespace korva::sim {

SaidaDispositivo::SaidaDispositivo(QObject *parent)
    : QObject(parent)
{}

bool SaidaDispositivo::abrirSerial(const QString &dispositivo, qint32 baud)
{
    m_serial = new QSerialPort(dispositivo, this);
    m_serial->setBaudRate(baud);
    if (!m_serial->open(QIODevice::ReadWrite)) {
        m_erro = m_serial->errorString();
        return false;
    }
    connect(m_serial, &QSerialPort::readyRead, this, [this] { emit recebido(m_serial->readAll()); });
    return true;
}

bool SaidaDispositivo::escutar(const QString &host, quint16 porta)
{
    m_servidor = new QTcpServer(this);
    connect(m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *cliente = m_servidor->nextPendingConnection()) {
            m_clientes.append(cliente);
            connect(cliente, &QTcpSocket::readyRead, this, [this, cliente] { emit recebido(cliente->readAll()); });
            connect(cliente, &QTcpSocket::disconnected, this, [this, cliente] {
                m_clientes.removeOne(cliente);
                cliente->deleteLater();
            });
        }
    });
    if (!m_servidor->listen(QHostAddress(host), porta)) {
        m_erro = m_servidor->errorString();
        return false;
    }
    return true;
}

quint16 SaidaDispositivo::porta() const
{
    return m_servidor ? m_servidor->serverPort() : 0;
}

void SaidaDispositivo::enviar(const QByteArray &dados)
{
    if (m_serial && m_serial->isOpen())
        m_serial->write(dados);
    for (QTcpSocket *cliente : std::as_const(m_clientes))
        cliente->write(dados);
}

EntradaComandos::EntradaComandos(QObject *parent)
    : QObject(parent)
{
    auto *notificador = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(notificador, &QSocketNotifier::activated, this, [this, notificador] {
        char bloco[4096];
        const ssize_t lidos = ::read(STDIN_FILENO, bloco, sizeof bloco);
        if (lidos <= 0) {
            notificador->setEnabled(false);
            return;
        }
        m_pendente.append(bloco, lidos);
        qsizetype fim;
        while ((fim = m_pendente.indexOf('\n')) >= 0) {
            QByteArray linhaLida = m_pendente.left(fim);
            m_pendente.remove(0, fim + 1);
            if (linhaLida.endsWith('\r'))
                linhaLida.chop(1);
            emit linha(QString::fromUtf8(linhaLida));
        }
    });
}

QByteArray textoEscapado(const QString &texto)
{
    const QByteArray origem = texto.toLatin1();
    QByteArray saida;
    for (qsizetype i = 0; i < origem.size(); ++i) {
        const char c = origem.at(i);
        if (c != '\\' || i + 1 >= origem.size()) {
            saida.append(c);
            continue;
        }
        const char proximo = origem.at(++i);
        switch (proximo) {
        case 'r':
            saida.append('\r');
            break;
        case 'n':
            saida.append('\n');
            break;
        case 't':
            saida.append('\t');
            break;
        case 'x': {
            bool ok = false;
            const int codigo = origem.mid(i + 1, 2).toInt(&ok, 16);
            if (ok && i + 2 < origem.size()) {
                saida.append(char(codigo));
                i += 2;
            } else {
                saida.append("\\x");
            }
            break;
        }
        default:
            saida.append(proximo);
        }
    }
    return saida;
}

} // namespace korva::sim
