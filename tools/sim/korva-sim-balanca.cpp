// A scale that sends its frame over and over on a serial line or to the clients of a TCP port. Commands on
// standard input change what it weighs: "peso 12.345", "zero", "estavel", "instavel", "pausa", "continua",
// "sair". A new weight is sent unstable for a few frames first (--oscilacao), as a real scale settles.

#include "QuadroBalanca.h"
#include "SaidaDispositivo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTimer>

using namespace korva::sim;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-sim-balanca"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated scale for the station's serial or network scale."));
    parser.addHelpOption();
    const OpcoesLigacao ligacao;
    ligacao.adicionar(parser);
    const QCommandLineOption peso(
        QStringLiteral("peso"), QStringLiteral("Weight in kilograms."), QStringLiteral("kg"), QStringLiteral("12.345"));
    const QCommandLineOption decimais(QStringLiteral("decimais"), QStringLiteral("Implied decimal places."),
        QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption tamanho(QStringLiteral("tamanho"), QStringLiteral("Width of the weight field."),
        QStringLiteral("n"), QStringLiteral("6"));
    const QCommandLineOption formato(QStringLiteral("formato"),
        QStringLiteral("Frame body: %E stability character, %P weight field, "
                       "escapes \\r \\n \\xNN."),
        QStringLiteral("text"), QStringLiteral("%E %P"));
    const QCommandLineOption estavel(QStringLiteral("estavel"), QStringLiteral("Stable-weight character."),
        QStringLiteral("c"), QStringLiteral("S"));
    const QCommandLineOption instavel(QStringLiteral("instavel"), QStringLiteral("Unstable-weight character."),
        QStringLiteral("c"), QStringLiteral("M"));
    const QCommandLineOption inicio(QStringLiteral("inicio"), QStringLiteral("Start character code (0: none)."),
        QStringLiteral("code"), QStringLiteral("2"));
    const QCommandLineOption fim(QStringLiteral("fim"), QStringLiteral("End character code (0: none)."),
        QStringLiteral("code"), QStringLiteral("3"));
    const QCommandLineOption intervalo(QStringLiteral("intervalo"), QStringLiteral("Milliseconds between frames."),
        QStringLiteral("ms"), QStringLiteral("100"));
    const QCommandLineOption oscilacao(QStringLiteral("oscilacao"),
        QStringLiteral("Unstable frames sent after a weight change."), QStringLiteral("n"), QStringLiteral("2"));
    parser.addOptions({ peso, decimais, tamanho, formato, estavel, instavel, inicio, fim, intervalo, oscilacao });
    parser.process(app);

    ConfiguracaoQuadro configuracao;
    configuracao.inicio = parser.value(inicio).toInt();
    configuracao.fim = parser.value(fim).toInt();
    configuracao.formato = parser.value(formato);
    configuracao.caracterEstavel = parser.value(estavel);
    configuracao.caracterInstavel = parser.value(instavel);
    configuracao.tamanho = parser.value(tamanho).toInt();
    configuracao.decimais = parser.value(decimais).toInt();

    SaidaDispositivo saida;
    if (const int falha = ligacao.abrir(parser, saida))
        return falha;

    double pesoAtual = parser.value(peso).toDouble();
    const int framesOscilando = parser.value(oscilacao).toInt();
    int oscilando = 0;
    bool forcarInstavel = false;

    QTimer relogio;
    relogio.setInterval(parser.value(intervalo).toInt());
    QObject::connect(&relogio, &QTimer::timeout, [&] {
        const bool estavelAgora = !forcarInstavel && oscilando == 0;
        if (oscilando > 0)
            --oscilando;
        saida.enviar(montarQuadro(configuracao, pesoAtual, estavelAgora));
    });
    relogio.start();

    EntradaComandos comandos;
    QObject::connect(&comandos, &EntradaComandos::linha, [&](const QString &linha) {
        const QStringList partes = linha.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (partes.isEmpty())
            return;
        const QString comando = partes.first();
        if (comando == QLatin1String("peso") && partes.size() > 1) {
            pesoAtual = partes.at(1).toDouble();
            oscilando = framesOscilando;
        } else if (comando == QLatin1String("zero")) {
            pesoAtual = 0;
            oscilando = framesOscilando;
        } else if (comando == QLatin1String("estavel")) {
            forcarInstavel = false;
            oscilando = 0;
        } else if (comando == QLatin1String("instavel")) {
            forcarInstavel = true;
        } else if (comando == QLatin1String("pausa")) {
            relogio.stop();
        } else if (comando == QLatin1String("continua")) {
            relogio.start();
        } else if (comando == QLatin1String("sair")) {
            QCoreApplication::quit();
        }
    });

    return app.exec();
}
