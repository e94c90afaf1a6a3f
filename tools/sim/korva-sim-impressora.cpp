// A network label printer's raw port (as a Zebra's port 9100): every connection is one job, kept byte for byte in a
// file of its own once the sender closes. Commands on standard input make it misbehave as real printers do:
// "recusar" (stop listening: connections are refused), "aceitar" (listen again, behave), "travar" (accept but stop
// reading, as a printer out of paper), "mudo" (answer nothing at all, not even a connection, as a printer whose
// network has gone silent), "fechar N" (drop a job's connection after N bytes), "sair"; --modo starts it in one of
// those states.
// Prints "PRONTO <port>" once listening and "TRABALHO <n> <bytes> <file>" for each job kept. Beside each ZPL job it
// keeps the job's picture, the first label as the printer would print it at its density (--dpmm): trabalho-0001.png
// is there before trabalho-0001.prn.

#include "RenderizadorZpl.h"
#include "SaidaDispositivo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdio>

using namespace korva::sim;

namespace {

enum class Modo { Normal, Travado, Fechar };

struct Impressora
{
    QTcpServer servidor;
    QHostAddress endereco;
    quint16 porta = 0;
    QDir pasta;
    Modo modo = Modo::Normal;
    qint64 limite = 0;
    int trabalhos = 0;
    int dpmm = 8;

    bool escutar() { return servidor.listen(endereco, porta) && (porta = servidor.serverPort()) != 0; }

    // Fills the port's queue of one with a connection of its own that is never accepted: the kernel then drops every
    // further connection's first packet, and a sender waits as it would on a dead network.
    QTcpSocket *tampao = nullptr;

    bool silenciar()
    {
        servidor.close();
        servidor.setListenBacklogSize(0);
        if (!escutar())
            return false;
        servidor.pauseAccepting();
        tampao = new QTcpSocket;
        const bool qualquer = endereco == QHostAddress::Any || endereco == QHostAddress::AnyIPv4;
        tampao->connectToHost(qualquer ? QHostAddress(QHostAddress::LocalHost) : endereco, porta);
        return tampao->waitForConnected(5000);
    }

    // Back to a port of the usual queue, once silent.
    void falar()
    {
        if (!tampao)
            return;
        delete tampao;
        tampao = nullptr;
        servidor.close();
        servidor.setListenBacklogSize(50);
    }

    void desenhar(const QByteArray &dados, const QString &arquivo)
    {
        if (!dados.contains("^XA") && !dados.contains("^xa"))
            return;
        const korva::zpl::RenderizacaoZpl r = korva::zpl::renderizarZpl(dados, dpmm);
        for (const QString &desconhecido : r.desconhecidos)
            std::fprintf(stderr, "%s: not drawn, unknown command %s\n", qPrintable(arquivo), qPrintable(desconhecido));
        QString erro;
        if (!korva::zpl::gravarRenderizacao(r, arquivo, &erro))
            std::fprintf(stderr, "no picture in %s: %s\n", qPrintable(arquivo), qPrintable(erro));
    }

    void guardar(const QByteArray &dados)
    {
        const QString nome = QStringLiteral("trabalho-%1").arg(++trabalhos, 4, 10, QLatin1Char('0'));
        desenhar(dados, pasta.filePath(nome + QStringLiteral(".png")));
        const QString arquivo = pasta.filePath(nome + QStringLiteral(".prn"));
        QSaveFile saida(arquivo);
        if (!saida.open(QIODevice::WriteOnly) || saida.write(dados) != dados.size() || !saida.commit()) {
            std::fprintf(stderr, "cannot keep job in %s\n", qPrintable(arquivo));
            return;
        }
        std::printf("TRABALHO %d %lld %s\n", trabalhos, static_cast<long long>(dados.size()), qPrintable(arquivo));
        std::fflush(stdout);
    }

    void aceitar()
    {
        while (QTcpSocket *cliente = servidor.nextPendingConnection()) {
            auto *dados = new QByteArray;
            const Modo modoDoTrabalho = modo;
            const qint64 limiteDoTrabalho = limite;
            if (modoDoTrabalho == Modo::Travado)
                cliente->setReadBufferSize(1);
            QObject::connect(cliente, &QTcpSocket::readyRead, cliente, [=] {
                if (modoDoTrabalho == Modo::Travado)
                    return;
                dados->append(cliente->readAll());
                if (modoDoTrabalho == Modo::Fechar && dados->size() >= limiteDoTrabalho) {
                    std::printf("INTERROMPIDO %lld\n", static_cast<long long>(dados->size()));
                    std::fflush(stdout);
                    dados->clear();
                    cliente->abort();
                }
            });
            QObject::connect(cliente, &QTcpSocket::disconnected, cliente, [=, this] {
                if (modoDoTrabalho != Modo::Travado && cliente->isOpen()) {
                    dados->append(cliente->readAll());
                    if (!dados->isEmpty())
                        guardar(*dados);
                }
                delete dados;
                cliente->deleteLater();
            });
        }
    }
};

} // namespace

int main(int argc, char *argv[])
{
    // The job pictures' fonts need a GUI application, which needs no display here.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-sim-impressora"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated network label printer (raw TCP port)."));
    parser.addHelpOption();
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("TCP port to listen on (0: any free one)."),
        QStringLiteral("port"), QStringLiteral("9100"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption pasta(QStringLiteral("pasta"), QStringLiteral("Folder the jobs are kept in."),
        QStringLiteral("folder"), QStringLiteral("."));
    const QCommandLineOption modo(QStringLiteral("modo"),
        QStringLiteral("How it starts: normal, recusar, travar, mudo or fechar=N (as the commands)."),
        QStringLiteral("mode"), QStringLiteral("normal"));
    const QCommandLineOption dpmm(QStringLiteral("dpmm"),
        QStringLiteral("The printer's density for the job pictures: 8, 12 or 24 dots per millimetre."),
        QStringLiteral("dots"), QStringLiteral("8"));
    parser.addOptions({ tcp, host, pasta, modo, dpmm });
    parser.process(app);

    Impressora impressora;
    impressora.endereco = QHostAddress(parser.value(host));
    impressora.porta = quint16(parser.value(tcp).toUInt());
    impressora.pasta = QDir(parser.value(pasta));
    impressora.dpmm = parser.value(dpmm).toInt();
    if (impressora.dpmm != 8 && impressora.dpmm != 12 && impressora.dpmm != 24) {
        std::fprintf(stderr, "--dpmm takes 8, 12 or 24\n");
        return 2;
    }
    if (!impressora.pasta.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(parser.value(pasta)));
        return 1;
    }
    QObject::connect(&impressora.servidor, &QTcpServer::newConnection, [&] { impressora.aceitar(); });
    if (!impressora.escutar()) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(impressora.servidor.errorString()));
        return 1;
    }
    const QString modoInicial = parser.value(modo);
    if (modoInicial == QLatin1String("recusar")) {
        impressora.servidor.close();
    } else if (modoInicial == QLatin1String("mudo")) {
        if (!impressora.silenciar()) {
            std::fprintf(stderr, "cannot go silent: %s\n", qPrintable(impressora.servidor.errorString()));
            return 1;
        }
    } else if (modoInicial == QLatin1String("travar")) {
        impressora.modo = Modo::Travado;
    } else if (modoInicial.startsWith(QLatin1String("fechar="))) {
        impressora.modo = Modo::Fechar;
        impressora.limite = modoInicial.mid(7).toLongLong();
    }
    std::printf("PRONTO %u\n", unsigned(impressora.porta));
    std::fflush(stdout);

    EntradaComandos comandos;
    QObject::connect(&comandos, &EntradaComandos::linha, [&](const QString &linha) {
        const QStringList partes = linha.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (partes.isEmpty())
            return;
        const QString comando = partes.first();
        if (comando == QLatin1String("recusar")) {
            impressora.falar();
            impressora.servidor.close();
        } else if (comando == QLatin1String("mudo")) {
            impressora.falar();
            if (!impressora.silenciar())
                std::fprintf(stderr, "cannot go silent: %s\n", qPrintable(impressora.servidor.errorString()));
        } else if (comando == QLatin1String("aceitar")) {
            impressora.falar();
            impressora.modo = Modo::Normal;
            if (!impressora.servidor.isListening() && !impressora.escutar())
                std::fprintf(stderr, "cannot listen: %s\n", qPrintable(impressora.servidor.errorString()));
        } else if (comando == QLatin1String("travar")) {
            impressora.modo = Modo::Travado;
        } else if (comando == QLatin1String("fechar") && partes.size() > 1) {
            impressora.modo = Modo::Fechar;
            impressora.limite = partes.at(1).toLongLong();
        } else if (comando == QLatin1String("sair")) {
            QCoreApplication::quit();
        }
        std::printf("OK %s\n", qPrintable(comando));
        std::fflush(stdout);
    });

    return app.exec();
}
