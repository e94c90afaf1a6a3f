#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace korva::sim {

// What sets one supplier's conveyor apart: who connects, how a box's text is written and what it sends when it
// could not read a box.
struct PerfilEsteira
{
    QString nome;
    // The conveyor listens for the station (Aplipack); otherwise it connects to the station.
    bool servidor = false;
    // Usage of the box command's fields, for the help text.
    QString camposCaixa;
    // The box's text from the command's fields; empty when they do not fit.
    std::function<QString(const QStringList &campos)> caixa;
    // The failure marker numbered n (1 when not given).
    std::function<QString(int n)> falha;
};

// A simulated conveyor on TCP: sends box texts, failure markers and raw texts as commands ask (alone, several in
// one segment, one split in two), at a rate, and drops, restarts or doubles its connection. What the station sends
// back is printed, one line per chunk received: "RESPOSTA <connection> <hex> <text>".
class EsteiraSimulada : public QObject
{
    Q_OBJECT
public:
    struct Opcoes
    {
        QString host = QStringLiteral("127.0.0.1");
        quint16 porta = 0;
        QByteArray fim = "\r\n";
        // Client: pause before connecting again after a failed or dropped connection.
        int reconexao = 1000;
        // Pause between the two halves of a split text.
        int pausaDivisao = 50;
        // Where its lines go (a simulator run in-process); standard output when not set.
        std::function<void(const QString &linha)> saida;
    };

    EsteiraSimulada(PerfilEsteira perfil, Opcoes opcoes, QObject *parent = nullptr);

    // Listens (server) or starts connecting (client); false with the reason on standard error.
    bool iniciar();
    quint16 porta() const;

    // One command line: "caixa <fields>", "falha [n]", "texto <raw>", "juntar [n]", "dividir", "taxa <per minute>",
    // "desconectar", "reiniciar <ms>", "nova-conexao", "sair". False for an unknown or malformed command.
    bool comando(const QString &linha);
    // Texts sent in turn at the rate (every falhaCada-th one the failure marker; 0, never).
    void definirSequencia(const QStringList &textos, int falhaCada);
    void definirTaxa(double porMinuto);

private:
    void enviar(const QByteArray &corpo);
    void escrever(const QByteArray &dados);
    void conectar();
    void adotar(QTcpSocket *socket);
    void escutar();
    void derrubar();
    void imprimir(const QString &linha);

    PerfilEsteira m_perfil;
    Opcoes m_opcoes;
    QTcpServer *m_servidor = nullptr;
    // Open connections, oldest first; a client writes on the newest.
    QList<QTcpSocket *> m_conexoes;
    QHash<QTcpSocket *, int> m_numeros;
    int m_proximoNumero = 1;
    QTimer *m_reconexao;
    QTimer *m_ritmo;
    bool m_ausente = false;

    // "juntar": texts held until this many go out in one segment.
    int m_juntar = 0;
    QByteArray m_juntos;
    bool m_dividir = false;

    QStringList m_sequencia;
    int m_falhaCada = 0;
    int m_enviadosNaSequencia = 0;
};

// Runs a conveyor simulator: its options, then commands from standard input until "sair" or the end of the process.
int executarEsteira(int argc, char *argv[], const PerfilEsteira &perfil);

// A weight in kilograms written in width characters with as many decimals as fit (at most two).
QString pesoEmCampo(double quilos, int largura);

} // namespace korva::sim
