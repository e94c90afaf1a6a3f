#include "ParametrosGs1.h"

#include "CommonRoutines.h"
#include "Query.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace korva::labels {

namespace {

bool pede(const QList<PedidoGs1> &pedidos, const QString &ia)
{
    for (const PedidoGs1 &pedido : pedidos) {
        if (pedido.ias.contains(ia))
            return true;
    }
    return false;
}

QString dados(const QString &ia, const CaixaGs1 &caixa)
{
    if (ia == QLatin1String("00"))
        return DadosSscc(caixa.extensaoSscc, caixa.prefixoEmpresa, caixa.numeroCaixa);
    if (ia == QLatin1String("01"))
        return DadosGtin(caixa.gtin);
    if (ia == QLatin1String("10"))
        return DadosTexto(ia, caixa.lote);
    if (ia == QLatin1String("11"))
        return DadosData(ia, caixa.producao, caixa.hoje);
    if (ia == QLatin1String("13"))
        return DadosData(ia, caixa.embalagem, caixa.hoje);
    if (ia == QLatin1String("15") || ia == QLatin1String("17"))
        return DadosData(ia, caixa.validade, caixa.hoje);
    if (ia == QLatin1String("21"))
        return DadosTexto(ia, caixa.numeroCaixa);
    if (ia == QLatin1String("3102") || ia == QLatin1String("3103"))
        return DadosPeso(ia, caixa.pesoLiquido);
    if (ia == QLatin1String("3302") || ia == QLatin1String("3303"))
        return DadosPeso(ia, caixa.pesoBruto);
    throw ErroGs1(ia, QStringLiteral("identificador de aplicação não suportado"));
}

} // namespace

std::optional<PedidoGs1> PedidoGs1DoNome(const QString &nome)
{
    static const QString prefixo = QStringLiteral("GS1_");
    static const QString texto = QStringLiteral("TEXTO_");
    if (!nome.startsWith(prefixo, Qt::CaseInsensitive))
        return std::nullopt;
    PedidoGs1 pedido;
    QString resto = nome.mid(prefixo.size());
    if (resto.startsWith(texto, Qt::CaseInsensitive)) {
        pedido.texto = true;
        resto = resto.mid(texto.size());
    }
    pedido.ias = resto.split(QLatin1Char('_'));
    // Identifiers are digits: any other name is left to the job's additional parameters.
    static const QRegularExpression digitos(QStringLiteral("^[0-9]+$"));
    for (const QString &ia : std::as_const(pedido.ias)) {
        if (!digitos.match(ia).hasMatch())
            return std::nullopt;
    }
    return pedido;
}

QList<ElementoGs1> ElementosGs1(const QStringList &ias, const CaixaGs1 &caixa)
{
    QList<ElementoGs1> elementos;
    for (const QString &ia : ias)
        elementos.append({ ia, dados(ia, caixa) });
    ValidarSimboloGs1(elementos);
    return elementos;
}

QString ValorGs1(const PedidoGs1 &pedido, const CaixaGs1 &caixa)
{
    const QList<ElementoGs1> elementos = ElementosGs1(pedido.ias, caixa);
    return pedido.texto ? TextoLegivelGs1(elementos) : CampoBCGs1(elementos);
}

CaixaGs1 CaixaGs1DaEtiqueta(const TEtiqueta &e, const QList<PedidoGs1> &pedidos,
    const std::function<QVariant()> &lerEmpresa, const QString &alias)
{
    CaixaGs1 caixa;
    caixa.pesoLiquido = e.pesoLiquido;
    caixa.pesoBruto = e.pesoBruto;
    caixa.producao = e.dataProducao.date();
    caixa.embalagem = e.dataImpressa.date();
    caixa.validade = e.dataValidade.date();
    // The plant's lot is a number; 0 is no lot.
    caixa.lote = e.numeroLote > 0 ? QString::number(qint64(e.numeroLote)) : QString();
    caixa.numeroCaixa = e.numeroCaixa.trimmed();
    // Only the century window depends on it, 50 years wide: the station's clock does, without a round trip.
    caixa.hoje = QDate::currentDate();

    // A box already recorded (the station's, a reprint) is coded as recorded, as the layout's data SQL shows it; the
    // gross weight is not recorded and stays the job's.
    std::optional<QSqlRecord> gravada;
    if (!caixa.numeroCaixa.isEmpty() && caixa.numeroCaixa.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) != 0) {
        db::Query consulta(alias);
        consulta << "SELECT p.gtin, l.peso, l.data_producao, l.data_impressa, l.data_validade, pl.numero_lote"
                 << "  FROM korva_pcp.lote_entrada l"
                 << "  LEFT JOIN korva_ven.produto p ON p.sequencial_produto = l.sequencial_produto"
                 << "  LEFT JOIN korva_pcp.parametro_lote pl ON pl.id_parametro_lote = l.id_parametro_lote"
                 << " WHERE l.numero_caixa = :caixa AND COALESCE(l.cancelado, 0) = 0"
                 << " ORDER BY l.id_lote_entrada DESC";
        consulta.bind(QStringLiteral("caixa"), caixa.numeroCaixa).exec();
        if (consulta.next())
            gravada = consulta.record();
    }
    if (gravada) {
        const auto coluna = [&](int i) { return gravada->value(i); };
        const auto data = [&](int i) { return db::Query::toDateTime(coluna(i)).date(); };
        caixa.gtin = coluna(0).toString();
        caixa.pesoLiquido = coluna(1).toDouble();
        caixa.producao = data(2);
        caixa.embalagem = data(3);
        caixa.validade = data(4);
        const double lote = coluna(5).toDouble();
        caixa.lote = lote > 0 ? QString::number(qint64(lote)) : QString();
    } else if (pede(pedidos, QStringLiteral("01"))) {
        caixa.gtin = e.sequencialProduto != 0
            ? db::BuscaValor(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("GTIN"),
                QStringLiteral("SEQUENCIAL_PRODUTO"), {}, e.sequencialProduto, alias)
                  .toString()
            : db::BuscaValor(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("GTIN"),
                QStringLiteral("CODIGO_PRODUTO"), {}, e.codigoProduto, alias)
                  .toString();
    }
    if (pede(pedidos, QStringLiteral("00"))) {
        const QVariant empresa = lerEmpresa();
        caixa.prefixoEmpresa = db::BuscaValor(QStringLiteral("KORVA_PCP.PARAMETROS"), QStringLiteral("PREFIXO_GS1"),
            QStringLiteral("CODIGO_EMPRESA"), {}, empresa, alias)
                                   .toString();
        caixa.extensaoSscc = db::BuscaValor(QStringLiteral("KORVA_PCP.PARAMETROS"),
            QStringLiteral("COALESCE(DIGITO_EXTENSAO_SSCC, 0)"), QStringLiteral("CODIGO_EMPRESA"), {}, empresa, alias)
                                 .toInt();
    }
    return caixa;
}

} // namespace korva::labels
