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
// --valida checks each label as a validated job does before printing it: the box's order (--ordem, --item),
// lot (--lote), product (--produto), pieces (--pecas) and dates (--validade, --producao, dd/MM/yyyy):
//
//   korva-etiqueta --layout 3 --porta /dev/usb/lp0 --valida --ordem 101 --lote 1 --produto 1 --pecas 3 --peso 20
//       --validade 31/12/2030
//
// --imagem FILE.png|FILE.pdf draws the labels the job sends as the printer would print them, at the density of the
// station's printer resolution: a PNG of the first, a PDF with a page per label at its true size. Without --porta
// nothing is printed (the job writes to a file of its own):
//
//   korva-etiqueta --layout 1 --caixa 00001234007 --imagem etiqueta.png
//
// Labels and messages write numbers and dates as the module does (Brazilian). The printer text device (TSPRN, and
// PRN for a classic layout) prints through the station's window and is not offered here.
//
// Messages go to standard error; the exit code is 0 when the label was printed.

#include "Aliases.h"
#include "CommonRoutines.h"
#include "ComporEtiqueta.h"
#include "Connection.h"
#include "Error.h"
#include "EtiquetaEnviada.h"
#include "FormatoModulo.h"
#include "MensagemEtiqueta.h"
#include "PlantOptions.h"
#include "PoolEtiquetas.h"
#include "PortaImpressora.h"
#include "Query.h"
#include "RenderizadorZpl.h"
#include "Session.h"
#include "TGeraEtiquetaTesteira.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QGuiApplication>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace korva;

namespace {

// A date option in the module's short date format, at midnight; an invalid one when the text is not a date.
QDateTime dataOpcao(const QString &texto)
{
    const QDate data = QDate::fromString(texto.trimmed(), labels::formatoDataCurta);
    return data.isValid() ? QDateTime(data, QTime(0, 0)) : QDateTime();
}

// The order's item for the product; null when the order has none.
QVariant itemDaOrdem(const QSqlDatabase &plant, qlonglong ordem, qlonglong produto)
{
    db::Query query(plant);
    query << "SELECT id_item_tabela_pcp FROM korva_pcp.item_tabela_pcp"
          << " WHERE id_tabela_pcp = :id_tabela_pcp AND sequencial_produto = :sequencial_produto";
    query.bind(QStringLiteral("id_tabela_pcp"), ordem).bind(QStringLiteral("sequencial_produto"), produto).exec();
    return query.next() ? QVariant(query.value(0).toLongLong()) : QVariant();
}

// The picture's fonts need a GUI application; it is only made when a picture is asked for, on no display.
std::unique_ptr<QCoreApplication> aplicacao(int &argc, char *argv[])
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--imagem", 8) == 0) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            return std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    return std::make_unique<QCoreApplication>(argc, argv);
}

// Draws the labels the job sent; false with the reason on standard error when the picture cannot be written.
bool gravarImagem(const QList<labels::EtiquetaEnviada> &enviadas, const QString &arquivo)
{
    if (enviadas.isEmpty()) {
        std::fprintf(stderr, "the job sent no ZPL label: no picture\n");
        return false;
    }
    QByteArray zpl;
    for (const labels::EtiquetaEnviada &e : enviadas)
        zpl += e.texto.toUtf8();
    const zpl::RenderizacaoZpl r = zpl::renderizarZpl(zpl, enviadas.first().dpmm);
    for (const QString &desconhecido : r.desconhecidos)
        std::fprintf(stderr, "not drawn, unknown command: %s\n", qPrintable(desconhecido));
    for (const QString &aviso : r.avisos)
        std::fprintf(stderr, "%s\n", qPrintable(aviso));
    QString erro;
    if (!zpl::gravarRenderizacao(r, arquivo, &erro)) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(arquivo), qPrintable(erro));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    const std::unique_ptr<QCoreApplication> app = aplicacao(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-etiqueta"));
    labels::adotarFormatoModulo();
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Prints one label job of a plant's layout."));
    parser.addHelpOption();
    db::addPlantOptions(parser);
    const QCommandLineOption layout(QStringLiteral("layout"), QStringLiteral("Label layout id."), QStringLiteral("id"));
    const QCommandLineOption caixa(
        QStringLiteral("caixa"), QStringLiteral("Box number (empty: a new one)."), QStringLiteral("number"));
    const QCommandLineOption porta(QStringLiteral("porta"),
        QStringLiteral("Printer: port, device, host:port or GENERIC."), QStringLiteral("port"));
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
    const QCommandLineOption imagem(QStringLiteral("imagem"),
        QStringLiteral("Draw the labels sent into a PNG (the first) or a PDF (all, true size); no printer needed."),
        QStringLiteral("file"));
    parser.addOptions({ layout, caixa, porta, quantidade, linha, idioma, empresa, spool, valida, imagem });
    const QCommandLineOption registrar(QStringLiteral("registrar"), QStringLiteral("Register each labelled box."));
    const QCommandLineOption produto(QStringLiteral("produto"),
        QStringLiteral("Product (sequencial_produto) of the box; its code is read from the plant."),
        QStringLiteral("id"), QStringLiteral("0"));
    const QCommandLineOption ordem(
        QStringLiteral("ordem"), QStringLiteral("Production order (id_tabela_pcp) of the box."), QStringLiteral("id"));
    const QCommandLineOption item(QStringLiteral("item"),
        QStringLiteral("Order item (id_item_tabela_pcp); default: the order's item of the product."),
        QStringLiteral("id"));
    const QCommandLineOption lote(
        QStringLiteral("lote"), QStringLiteral("Lot number (numero_lote) of the box."), QStringLiteral("number"));
    const QCommandLineOption validade(
        QStringLiteral("validade"), QStringLiteral("Expiry date (dd/MM/yyyy)."), QStringLiteral("date"));
    const QCommandLineOption producao(QStringLiteral("producao"),
        QStringLiteral("Production date (dd/MM/yyyy); default: now."), QStringLiteral("date"));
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
    parser.addOptions({ registrar, produto, peso, pecas, prateleira, loteAbate, segundaVia, motivo, ordem, item, lote,
        validade, producao });
    parser.process(*app);
    if (!parser.isSet(layout) || (!parser.isSet(porta) && !parser.isSet(imagem))) {
        std::fprintf(stderr, "give --layout ID and --porta PORT or --imagem FILE (see --help)\n");
        return 2;
    }
    if (parser.isSet(porta)
        && labels::InterpretarPorta(parser.value(porta), true).tipo == labels::TipoPorta::DispositivoTexto) {
        std::fprintf(stderr,
            "--porta %s prints through the station's window: give a port, device, host:port or GENERIC\n",
            qPrintable(parser.value(porta)));
        return 2;
    }
    for (const QCommandLineOption *opcao : { &validade, &producao }) {
        if (parser.isSet(*opcao) && !dataOpcao(parser.value(*opcao)).isValid()) {
            std::fprintf(stderr, "--%s takes a date dd/MM/yyyy, not %s\n", qPrintable(opcao->names().constFirst()),
                qPrintable(parser.value(*opcao)));
            return 2;
        }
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
        if (parser.isSet(producao))
            etq.dataProducao = dataOpcao(parser.value(producao));
        if (parser.isSet(validade))
            etq.dataValidade = dataOpcao(parser.value(validade));
        etq.geraLoteEntrada = parser.isSet(registrar);
        etq.sequencialProduto = parser.value(produto).toDouble();
        if (etq.sequencialProduto > 0)
            etq.codigoProduto = db::BuscaValor(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("CODIGO_PRODUTO"),
                QStringLiteral("SEQUENCIAL_PRODUTO"), {}, qlonglong(etq.sequencialProduto))
                                    .toString();
        if (parser.isSet(ordem))
            etq.idTabelaPcp = parser.value(ordem).toLongLong();
        if (parser.isSet(item))
            etq.idItemTabelaPcp = parser.value(item).toLongLong();
        else if (parser.isSet(ordem))
            etq.idItemTabelaPcp
                = itemDaOrdem(plant, parser.value(ordem).toLongLong(), qlonglong(etq.sequencialProduto));
        etq.numeroLote = parser.value(lote).toDouble();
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
        // A picture is drawn from what the job sent; without a printer the job prints to a file of its own.
        QList<labels::EtiquetaEnviada> enviadas;
        labels::ConclusaoEtiqueta::Resultado resultado;
        if (parser.isSet(imagem)) {
            labels::EtiquetaComposta composta = labels::comporEtiqueta(etq);
            resultado = composta.resultado;
            enviadas = std::move(composta.enviadas);
        } else {
            const auto conclusao = labels::TGeraEtiquetaTesteira::CriarEtq(etq);
            conclusao->aguardar();
            resultado = conclusao->resultado();
        }
        labels::PoolEtiquetas::padrao().encerrar(10000);
        db::Aliases::release(db::DataBase);
        if (!resultado.falha.isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(resultado.falha));
        if (!resultado.etiquetaImpressa)
            return 1;
        return parser.isSet(imagem) && !gravarImagem(enviadas, parser.value(imagem)) ? 1 : 0;
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", qPrintable(messageOf(e)));
        return 1;
    }
}
