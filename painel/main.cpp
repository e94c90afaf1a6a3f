// korva-painel: the plant's page. Reads the plant with a read-only connection and serves, on the address its
// settings name (this machine only by default), a page of every line that updates itself as boxes are recorded,
// and the plant's figures for Prometheus at /metrics.

#include "Aliases.h"
#include "ConfigPainel.h"
#include "Connection.h"
#include "Error.h"
#include "ImagemRecomposta.h"
#include "LeitorPlanta.h"
#include "PlantOptions.h"
#include "ServidorPainel.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSettings>

#include <cstdio>

using namespace korva;
using namespace korva::painel;

namespace {

const QString alias = QStringLiteral("Painel");

} // namespace

int main(int argc, char *argv[])
{
    // The label pictures' fonts need a GUI application, on no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-painel"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KORVA_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "The plant's page: every line at a glance, updated as boxes are recorded; /metrics for Prometheus.\n"
        "Settings: --settings FILE (groups [database] and [painel]); the database password comes from\n"
        "KORVA_DB_PASSWORD and the page's access token from KORVA_PAINEL_TOKEN."));
    parser.addHelpOption();
    parser.addVersionOption();
    db::addPlantOptions(parser);
    parser.addOptions({
        { QStringLiteral("address"), QStringLiteral("Address to listen on (default 127.0.0.1)."),
            QStringLiteral("address") },
        { QStringLiteral("listen-port"), QStringLiteral("Port to listen on (default 8080; 0 picks a free one)."),
            QStringLiteral("port") },
    });
    parser.process(app);

    ConfigPainel config;
    try {
        QSettings settings(parser.isSet(QStringLiteral("settings")) ? parser.value(QStringLiteral("settings"))
                                                                    : QStringLiteral("/dev/null"),
            QSettings::IniFormat);
        config = ConfigPainel::fromSettings(settings);
        config.planta = db::plantConfigFrom(parser);
        if (parser.isSet(QStringLiteral("address"))
            && !config.endereco.setAddress(parser.value(QStringLiteral("address"))))
            throw Error(QStringLiteral("--address não é um endereço IP."));
        if (parser.isSet(QStringLiteral("listen-port")))
            config.porta = quint16(parser.value(QStringLiteral("listen-port")).toUInt());
        const QSqlDatabase db = db::openPlantReadOnly(config.planta, alias);
        if (!db::plantExists(db))
            throw Error(db::noPlantMessage(config.planta));
        db::Aliases::adopt(alias, db);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korva-painel: %s\n", qPrintable(messageOf(e)));
        return 2;
    }

    LeitorPlanta leitor(alias, config.leitura);
    // The label jobs here only compose pictures: their messages and warnings (the layout's use date the read-only
    // connection does not write, on every box) are not the plant's news; a picture that cannot be made is logged
    // once a line.
    QLoggingCategory::setFilterRules(QStringLiteral("korva.labels.info=false\nkorva.labels.warning=false"));
    ImagemRecomposta imagens(config.planta);
    ServidorPainel servidor(leitor, imagens, AcessoPainel(config.token));
    // A line's new box is composed while its news reaches the pages, before they ask for its picture.
    QObject::connect(&leitor, &LeitorPlanta::mudou, &leitor, [&leitor, &imagens] {
        for (const qint64 linha : leitor.producao().ordemLinhas()) {
            const ProducaoPlanta::EstadoLinha *estado = leitor.producao().estado(linha);
            if (estado && !estado->ultimas.isEmpty())
                imagens.antecipar(linha, estado->ultimas.first());
        }
    });
    leitor.iniciar();
    const quint16 porta = servidor.escutar(config.endereco, config.porta);
    if (porta == 0) {
        std::fprintf(stderr, "korva-painel: não foi possível escutar em %s:%u\n",
            qPrintable(config.endereco.toString()), unsigned(config.porta));
        return 3;
    }
    // Tests and scripts read the port from here; the token is never printed.
    std::printf("korva-painel: http://%s:%u/ (%s, %s)\n", qPrintable(config.endereco.toString()), unsigned(porta),
        qPrintable(config.planta.describe()), config.token.isEmpty() ? "sem token" : "com token de acesso");
    std::fflush(stdout);

    // SIGTERM ends it where it stands: it holds nothing to write (it only reads the plant).
    return app.exec();
}
