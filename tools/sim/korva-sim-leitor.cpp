// A barcode reader on a serial line or a TCP port: every line of standard input is sent as one packet, between
// the start and end texts. What the station sends back (its acknowledgement) is printed as "RECEBIDO <hex>".

#include "SaidaDispositivo.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace korva::sim;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-sim-leitor"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated barcode reader: one packet per line of input."));
    parser.addHelpOption();
    const OpcoesLigacao ligacao;
    ligacao.adicionar(parser);
    const QCommandLineOption inicio(QStringLiteral("inicio"),
        QStringLiteral("Text before each packet (escapes \\r \\n \\xNN)."), QStringLiteral("text"), QString());
    const QCommandLineOption fim(QStringLiteral("fim"), QStringLiteral("Text after each packet."),
        QStringLiteral("text"), QStringLiteral("\\r\\n"));
    parser.addOptions({ inicio, fim });
    parser.process(app);

    SaidaDispositivo saida;
    if (const int falha = ligacao.abrir(parser, saida))
        return falha;

    const QByteArray textoInicio = textoEscapado(parser.value(inicio));
    const QByteArray textoFim = textoEscapado(parser.value(fim));
    EntradaComandos comandos;
    QObject::connect(&comandos, &EntradaComandos::linha,
        [&](const QString &linha) { saida.enviar(textoInicio + linha.toLatin1() + textoFim); });
    QObject::connect(&saida, &SaidaDispositivo::recebido, [&](const QByteArray &dados) {
        std::printf("RECEBIDO %s\n", dados.toHex().constData());
        std::fflush(stdout);
    });

    return app.exec();
}
