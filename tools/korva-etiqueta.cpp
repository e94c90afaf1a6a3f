// korva-etiqueta: prints one label job against a plant, for plant IT checking a printer or a layout, and for tests.
//
//   korva-etiqueta --layout 1 --caixa 00001234007 --porta 127.0.0.1:9100
//   korva-etiqueta --postgres --host plant-db --layout 2 --caixa 15 --porta GENERIC --spool
//
// By default the job is the station's own kind: printing only. It also registers each box (--registrar, with
// --produto, --peso, --pecas), places it on a shelf (--prateleira P|A), records its slaughter lots (--lote-abate
// LOT:PIECES, repeatable) or prints a second copy of a registered box (--segunda-via BOX_ID --motivo ID):
//
//   korva-etiqueta --layout 1 --porta /dev/usb/lp0 --registrar --produto 7 --peso 12.5 --pecas 3 --prateleira A
//
// Messages go to standard error; the exit code is 0 when the label was printed.

#include "Aliases.h"
#include "CommonRoutines.h"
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
    const QCommandLineOption registrar(QStringLiteral("registrar"), QStringLiteral("Register each labelled box."));
    const QCommandLineOption produto(QStringLiteral("produto"),
        QStringLiteral("Product (sequencial_produto) of the box."), QStringLiteral("id"), QStringLiteral("0"));
    const QCommandLineOption peso(
        QStringLiteral("peso"), QStringLiteral("Net weight in kg."), QStringLiteral("kg"), QStringLiteral("0"));
    const QCommandLineOption pecas(
        QStringLiteral("pecas"), QStringLiteral("Pieces in the box."), QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption prateleira(QStringLiteral("prateleira"),
        QStringLiteral("Place the box on a shelf: P (product's) or A (loose)."), QStringLiteral("kind"));
    const QCommandLineOption loteAbate(QStringLiteral("lote-abate"),
        QStringLiteral("Pieces of a slaughter lot in the (first) box; repeatable."), QStringLiteral("lot:pieces"));
    const QCommandLineOption segundaVia(QStringLiteral("segunda-via"),
        QStringLiteral("Second copy of the registered box with this id."), QStringLiteral("id"));
    const QCommandLineOption motivo(
        QStringLiteral("motivo"), QStringLiteral("Reason of the second copy."), QStringLiteral("id"));
    parser.addOptions({ registrar, produto, peso, pecas, prateleira, loteAbate, segundaVia, motivo });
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
        etq.geraLoteEntrada = parser.isSet(registrar);
        etq.sequencialProduto = parser.value(produto).toDouble();
        etq.pesoLiquido = parser.value(peso).toDouble();
        etq.qtdPC = parser.value(pecas).toInt();
        etq.nomeTerminal = db::NomeEstacao();
        etq.atualizaPrateleira = parser.isSet(prateleira);
        etq.tipoPrateleira = parser.value(prateleira);
        for (const QString &lote : parser.values(loteAbate)) {
            bool idOk = false, pecasOk = false;
            const qlonglong id = lote.section(QLatin1Char(':'), 0, 0).toLongLong(&idOk);
            const double quantidade = lote.section(QLatin1Char(':'), 1).toDouble(&pecasOk);
            if (!idOk || !pecasOk) {
                std::fprintf(stderr, "--lote-abate takes LOT:PIECES, not %s\n", qPrintable(lote));
                return 2;
            }
            etq.atualizaLoteAbate = 1;
            etq.listaLoteAbate.append({ id, quantidade });
        }
        etq.seta2ViaImpressa = parser.isSet(segundaVia);
        if (etq.seta2ViaImpressa) {
            etq.idLoteEntrada = parser.value(segundaVia).toLongLong();
            etq.idMotivoSegundaVia = parser.isSet(motivo) ? QVariant(parser.value(motivo).toLongLong()) : QVariant();
            if (etq.numeroCaixa.isEmpty())
                etq.numeroCaixa = db::BuscaValor(QStringLiteral("KORVA_PCP.LOTE_ENTRADA"),
                    QStringLiteral("NUMERO_CAIXA"), QStringLiteral("ID_LOTE_ENTRADA"), {}, etq.idLoteEntrada)
                                      .toString();
            if (etq.numeroCaixa.isEmpty())
                throw Error(QStringLiteral("Caixa ") + parser.value(segundaVia) + QStringLiteral(" não encontrada."));
        }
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
