#pragma once

#include <QByteArray>
#include <QCommandLineOption>
#include <QObject>
#include <QString>

class QCommandLineParser;

class QSerialPort;
class QTcpServer;
class QTcpSocket;

namespace korva::sim {

// Where a simulated device sends its bytes: a serial line (one end of a pseudo-terminal pair) or every client
// connected to its TCP port. What it receives is passed on through `recebido`.
class SaidaDispositivo : public QObject
{
    Q_OBJECT
public:
    explicit SaidaDispositivo(QObject *parent = nullptr);

    bool abrirSerial(const QString &dispositivo, qint32 baud);
    // Listens on host:porta (porta 0 picks a free one, see porta()).
    bool escutar(const QString &host, quint16 porta);
    quint16 porta() const;
    QString erro() const { return m_erro; }

    void enviar(const QByteArray &dados);

signals:
    void recebido(const QByteArray &dados);

private:
    QSerialPort *m_serial = nullptr;
    QTcpServer *m_servidor = nullptr;
    QList<QTcpSocket *> m_clientes;
    QString m_erro;
};

// Reads the process' standard input line by line without blocking the event loop; end of input only stops
// the reading.
class EntradaComandos : public QObject
{
    Q_OBJECT
public:
    explicit EntradaComandos(QObject *parent = nullptr);

signals:
    void linha(const QString &texto);

private:
    QByteArray m_pendente;
};

// The options every simulated device takes to choose its link: --serial, --tcp, --host and --baud.
struct OpcoesLigacao
{
    OpcoesLigacao();
    void adicionar(QCommandLineParser &parser) const;
    // Opens the link the command line asks for and prints "PRONTO" (and the TCP port) on standard output.
    // Gives the process' exit code when it cannot: 1 the link failed, 2 no link was given.
    int abrir(const QCommandLineParser &parser, SaidaDispositivo &saida) const;

    QCommandLineOption serial;
    QCommandLineOption tcp;
    QCommandLineOption host;
    QCommandLineOption baud;
};

// "\r", "\n", "\t", "\\" and "\xNN" in a command-line text become the characters they name.
QByteArray textoEscapado(const QString &texto);

} // namespace korva::sim
