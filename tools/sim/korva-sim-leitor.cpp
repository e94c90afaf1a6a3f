// A barcode reader on a serial line or a TCP port: every line of standard input is sent as one packet, between
// the start and end texts. What the station sends back (its acknowledgement) is printed as "RECEBIDO <hex>".

#include "SaidaDispositivo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

using namespace korva::sim;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-sim-leitor"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated barcode reader: one packet per line of input."));
    parser.addHelpOption();
    const QCommandLineOption serial(QStringLiteral("serial"), QStringLiteral("Serial device to talk on."),
                                    QStringLiteral("device"));
    const QCommandLineOption tcp(QStringLiteral("tcp"), QStringLiteral("TCP port to listen on (0: any free one)."),
                                 QStringLiteral("port"));
    const QCommandLineOption host(QStringLiteral("host"), QStringLiteral("Address to listen on."),
                                  QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption baud(QStringLiteral("baud"), QStringLiteral("Serial baud rate."), QStringLiteral("rate"),
                                  QStringLiteral("9600"));
    const QCommandLineOption inicio(QStringLiteral("inicio"),
                                    QStringLiteral("Text before each packet (escapes \\r \\n \\xNN)."),
                                    QStringLiteral("text"), QString());
    const QCommandLineOption fim(QStringLiteral("fim"), QStringLiteral("Text after each packet."),
                                 QStringLiteral("text"), QStringLiteral("\\r\\n"));
    parser.addOptions({serial, tcp, host, baud, inicio, fim});
    parser.process(app);

    SaidaDispositivo saida;
    QTextStream out(stdout);
    if (parser.isSet(serial)) {
        if (!saida.abrirSerial(parser.value(serial), parser.value(baud).toInt())) {
            std::fprintf(stderr, "cannot open %s: %s\n", qPrintable(parser.value(serial)), qPrintable(saida.erro()));
            return 1;
        }
        out << "PRONTO" << Qt::endl;
    } else if (parser.isSet(tcp)) {
        if (!saida.escutar(parser.value(host), quint16(parser.value(tcp).toUInt()))) {
            std::fprintf(stderr, "cannot listen: %s\n", qPrintable(saida.erro()));
            return 1;
        }
        out << "PRONTO " << saida.porta() << Qt::endl;
    } else {
        std::fprintf(stderr, "give --serial DEVICE or --tcp PORT\n");
        return 2;
    }

    const QByteArray textoInicio = textoEscapado(parser.value(inicio));
    const QByteArray textoFim = textoEscapado(parser.value(fim));
    EntradaComandos comandos;
    QObject::connect(&comandos, &EntradaComandos::linha, [&](const QString &linha) {
        saida.enviar(textoInicio + linha.toLatin1() + textoFim);
    });
    QObject::connect(&saida, &SaidaDispositivo::recebido, [&](const QByteArray &dados) {
        out << "RECEBIDO " << dados.toHex() << Qt::endl;
    });

    return app.exec();
}
