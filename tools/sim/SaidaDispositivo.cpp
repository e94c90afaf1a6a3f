#include "SaidaDispositivo.h"

#include <QCommandLineParser>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

#include <unistd.h>

namespace korva::sim {

SaidaDispositivo::SaidaDispositivo(QObject *parent)
    : QObject(parent)
{ }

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

OpcoesLigacao::OpcoesLigacao()
    : serial(QStringLiteral("serial"), QStringLiteral("Serial device to talk on."), QStringLiteral("device"))
    , tcp(QStringLiteral("tcp"), QStringLiteral("TCP port to listen on (0: any free one)."), QStringLiteral("port"))
    , host(QStringLiteral("host"), QStringLiteral("Address to listen on."), QStringLiteral("address"),
          QStringLiteral("127.0.0.1"))
    , baud(QStringLiteral("baud"), QStringLiteral("Serial baud rate."), QStringLiteral("rate"), QStringLiteral("9600"))
{ }

void OpcoesLigacao::adicionar(QCommandLineParser &parser) const
{
    parser.addOptions({ serial, tcp, host, baud });
}

int OpcoesLigacao::abrir(const QCommandLineParser &parser, SaidaDispositivo &saida) const
{
    if (parser.isSet(serial)) {
        if (!saida.abrirSerial(parser.value(serial), parser.value(baud).toInt())) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(parser.value(serial)), qPrintable(saida.erro()));
            return 1;
        }
        std::printf("PRONTO\n");
    } else if (parser.isSet(tcp)) {
        if (!saida.escutar(parser.value(host), quint16(parser.value(tcp).toUInt()))) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(saida.erro()));
            return 1;
        }
        std::printf("PRONTO %u\n", unsigned(saida.porta()));
    } else {
        std::fprintf(stderr, "give --serial DEVICE or --tcp PORT\n");
        return 2;
    }
    std::fflush(stdout);
    return 0;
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
