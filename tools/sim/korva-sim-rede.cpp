// A plant network between two peers, on loopback: listens on --porta and forwards every connection to --alvo; commands
// on standard input make it fail as a network does: "silencio" (forwards nothing and closes nothing, no reset),
// "lento <ms>" (each chunk after a delay), "corta" (every connection closed on both sides, new ones refused),
// "normal", "sair". Prints "PRONTO <port>" once listening and "OK <command>" or "ERRO <text>" for each command.
//
//   korva-sim-rede --porta 15432 --alvo 127.0.0.1:5432      # then: korva-host --postgres --port 15432 ...

#include "ReleRede.h"
#include "SaidaDispositivo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace korva::sim;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-sim-rede"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A network between two peers on loopback that fails on command."));
    parser.addHelpOption();
    const QCommandLineOption porta(QStringLiteral("porta"), QStringLiteral("Port to listen on (0: any free one)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption alvo(
        QStringLiteral("alvo"), QStringLiteral("Where connections go: host:port."), QStringLiteral("host:port"));
    const QCommandLineOption modo(QStringLiteral("modo"),
        QStringLiteral("How it starts: normal, silencio, corta or lento=<ms>."), QStringLiteral("mode"),
        QStringLiteral("normal"));
    parser.addOptions({ porta, alvo, modo });
    parser.process(app);

    const QString destino = parser.value(alvo);
    const qsizetype doisPontos = destino.lastIndexOf(QLatin1Char(':'));
    bool portaOk = false, alvoOk = false;
    const uint portaLocal = parser.value(porta).toUInt(&portaOk);
    const uint portaAlvo = doisPontos > 0 ? destino.mid(doisPontos + 1).toUInt(&alvoOk) : 0;
    if (!alvoOk || portaAlvo == 0 || portaAlvo > 65535) {
        std::fprintf(stderr, "give the target as --alvo host:port\n");
        return 2;
    }
    if (!portaOk || portaLocal > 65535) {
        std::fprintf(stderr, "--porta takes a TCP port\n");
        return 2;
    }
    ReleRede rele(destino.left(doisPontos), quint16(portaAlvo));
    if (!rele.ouvir(quint16(portaLocal))) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(rele.erro()));
        return 1;
    }
    if (const QString erro = rele.comando(parser.value(modo).replace(QLatin1Char('='), QLatin1Char(' ')));
        !erro.isEmpty()) {
        std::fprintf(stderr, "--modo: %s\n", qPrintable(erro));
        return 2;
    }
    std::printf("PRONTO %u\n", unsigned(rele.porta()));
    std::fflush(stdout);

    EntradaComandos comandos;
    QObject::connect(&comandos, &EntradaComandos::linha, [&](const QString &linha) {
        if (linha.trimmed().isEmpty())
            return;
        if (linha.trimmed() == QLatin1String("sair")) {
            QCoreApplication::quit();
            return;
        }
        const QString erro = rele.comando(linha);
        if (erro.isEmpty())
            std::printf("OK %s\n", qPrintable(linha.simplified()));
        else
            std::printf("ERRO %s\n", qPrintable(erro));
        std::fflush(stdout);
    });
    return app.exec();
}
