// korva-etiqueta: prints one label job against a plant, for plant IT checking a printer or a layout, and for tests.
//
//   korva-etiqueta --layout 1 --caixa 00001234007 --porta 127.0.0.1:9100
//   korva-etiqueta --postgres --host plant-db --layout 2 --caixa 15 --porta GENERIC --spool
//
// The job is the station's own kind: printing only, no registration, no validation. Messages go to standard error;
// the exit code is 0 when the label was printed.

#include "Aliases.h"
#include "Connection.h"
#include "Error.h"
#include "MensagemEtiqueta.h"
#include "PlantOptions.h"
#include "PoolEtiquetas.h"
#include "Session.h"
#include "TGeraEtiquetaTesteira.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

using namespace korva;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-etiqueta"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints one label job of a plant's layout."));
    parser.addHelpOption();
    db::addPlantOptions(parser);
    const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("Label layout id."), QStringLiteral("id"));
    const QCommandLineOption caixa(
        QStringLiteral("caixa"), QStringLiteral("Box number (empty: a new one)."), QStringLiteral("number"));
    const QCommandLineOption porta(QStringLiteral("porta"),
        QStringLiteral("Printer: port, device, host:port, GENERIC or TSPRN."), QStringLiteral("port"));
    const QCommandLineOption quantidade(
        QStringLiteral("quantidade"), QStringLiteral("Labels to print."), QStringLiteral("n"), QStringLiteral("1"));
    const QCommandLineOption linha(QStringLiteral("linha"), QStringLiteral("Production line (box numbering)."),
        QStringLiteral("id"), QStringLiteral("0"));
    const QCommandLineOption idioma(
        QStringLiteral("idioma"), QStringLiteral("Label language."), QStringLiteral("id"), QStringLiteral("1"));
    const QCommandLineOption empresa(QStringLiteral("company"), QStringLiteral("Company of the session (default 1)."),
        QStringLiteral("code"), QStringLiteral("1"));
    const QCommandLineOption spool(QStringLiteral("spool"), QStringLiteral("Print as a spool job (no print lock)."));
    const QCommandLineOption valida(
        QStringLiteral("valida"), QStringLiteral("Validate each label before printing it."));
    parser.addOptions({ layout, caixa, porta, quantidade, linha, idioma, empresa, spool, valida });
    parser.process(app);
    if (!parser.isSet(layout) || !parser.isSet(porta)) {
        std::fprintf(stderr, "give --layout ID and --porta PORT (see --help)\n");
        return 2;
    }

    labels::instalarExibidorMensagem([](const labels::MensagemEtiqueta &mensagem) {
        std::fprintf(stderr, "%s\n", qPrintable(QString(mensagem.texto).replace(QLatin1Char('\r'), QLatin1Char('\n'))));
        if (!mensagem.detalhe.isEmpty())
            std::fprintf(stderr, "  %s\n", qPrintable(mensagem.detalhe));
    });
    try {
        const db::PlantConfig config = db::plantConfigFrom(parser);
        QSqlDatabase plant = db::openPlant(config, QStringLiteral("korva-etiqueta"));
        db::setUpSession(plant, parser.value(empresa).toInt(), qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
        db::Aliases::adopt(db::DataBase, plant);

        labels::TEtiqueta etq;
        etq.imprimeTesteira = true;
        etq.idLayoutImpressao = parser.value(layout).toDouble();
        etq.numeroCaixa = parser.value(caixa);
        etq.portaImpressora = parser.value(porta);
        etq.qtdEtiquetas = parser.value(quantidade).toInt();
        etq.idLinhaProducao = parser.value(linha).toDouble();
        etq.idIdioma = parser.value(idioma).toDouble();
        etq.codigoEmpresa = parser.value(empresa).toInt();
        etq.usaSpoolImpressora = parser.isSet(spool);
        etq.validaTesteira = parser.isSet(valida);
        etq.dataProducao = etq.dataImpressa = QDateTime::currentDateTime();
        const auto conclusao = labels::TGeraEtiquetaTesteira::CriarEtq(etq);
        conclusao->aguardar();
        const auto resultado = conclusao->resultado();
        labels::PoolEtiquetas::padrao().encerrar(10000);
        db::Aliases::release(db::DataBase);
        if (!resultado.falha.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(resultado.falha));
        return resultado.etiquetaImpressa ? 0 : 1;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(messageOf(e)));
        return 1;
    }
}
