#include "ConsultasOrdem.h"

#include "ConsultasEstacao.h"
#include "Query.h"
#include "SepararLeitura.h"

#include <QSqlRecord>

namespace korva::station::Consultas {

namespace {

double numero(const QSqlRecord &r, const char *coluna)
{
    return r.value(QString::fromLatin1(coluna)).toDouble();
}

QString texto(const QSqlRecord &r, const char *coluna)
{
    return r.value(QString::fromLatin1(coluna)).toString();
}

QVariant valor(const QSqlRecord &r, const char *coluna)
{
    return r.value(QString::fromLatin1(coluna));
}

// A date-time column as a QDateTime value, or a Null one, whichever engine returned it.
QVariant dataHora(const QSqlRecord &r, const char *coluna)
{
    const QDateTime data = db::Query::toDateTime(valor(r, coluna));
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDateTime));
}

// Both engines sort Nulls last, as the plant's reports expect an order without priority to come last.
QString ultimoSeNulo(const char *coluna)
{
    const QString c = QString::fromLatin1(coluna);
    return QStringLiteral("CASE WHEN ") + c + QStringLiteral(" IS NULL THEN 1 ELSE 0 END, ") + c;
}

// The order is under way when the company follows production by its hours history.
QString controleProducao(const char *situacoes)
{
    return QStringLiteral("(COALESCE(pc.utiliza_controle_producao, 0) <> 1"
                          " OR (pkg_historico_horas_tabela_pcp_situacao_tabela_pcp(t.id_tabela_pcp) = 'Iniciada'"
                          " AND pkg_historico_horas_tabela_pcp_situacao_historico(t.id_tabela_pcp) IN (")
        + QString::fromLatin1(situacoes) + QStringLiteral(")))");
}

// The shift routine answers 0 for an order the line may not produce now; a plant's own routine may answer Null
// for a visible one.
const char *const visivelNoTurno
    = "COALESCE(pkg_linha_producao_visualizaopturno(t.id_tabela_pcp, :linha_turno, 'I'), 1) = 1";

OrdemCandidata candidata(const QSqlRecord &r)
{
    OrdemCandidata c;
    c.id_tabela_pcp = valor(r, "id_tabela_pcp").toLongLong();
    c.id_item_tabela_pcp = valor(r, "id_item_tabela_pcp");
    c.generica = valor(r, "generica").toInt();
    c.id_linha_producao = valor(r, "id_linha_producao");
    c.data_etiqueta = dataHora(r, "data_etiqueta");
    return c;
}

QList<OrdemCandidata> candidatas(db::Query &query)
{
    QList<OrdemCandidata> resultado;
    for (const QSqlRecord &r : linhas(query))
        resultado.append(candidata(r));
    return resultado;
}

// One order row with its item for the product; filtro selects the orders.
QList<OrdemProducao> ordens(db::Query &query, const QString &filtro, const QString &codigoProduto, bool todosItens)
{
    query << "SELECT t.id_tabela_pcp, t.id_tabela_pcp || ' - ' || COALESCE(t.descricao, '') AS descricao,"
          << "       t.operacao, i.id_item_tabela_pcp, i.situacao, t.codigo_almoxarifado,"
          << "       t.imprime_etiqueta_pallet, t.id_layout_pallet, t.pallet_distinto, t.exige_etiqueta_interna"
          << "  FROM korva_pcp.tabela_pcp t"
          << "  LEFT JOIN (SELECT it.id_item_tabela_pcp, it.id_tabela_pcp, it.situacao, it.prioridade_producao"
          << "               FROM korva_pcp.item_tabela_pcp it"
          << "               JOIN korva_ven.produto pr ON pr.sequencial_produto = it.sequencial_produto"
          << "              WHERE pr.codigo_produto = :codigo_produto) i"
          << "    ON i.id_tabela_pcp = t.id_tabela_pcp"
          << "   AND (:todos_itens = 1"
          << "        OR i.id_item_tabela_pcp = (SELECT i2.id_item_tabela_pcp"
          << "                                     FROM korva_pcp.item_tabela_pcp i2"
          << "                                     JOIN korva_ven.produto p2"
          << "                                       ON p2.sequencial_produto = i2.sequencial_produto"
          << "                                    WHERE i2.id_tabela_pcp = t.id_tabela_pcp"
          << "                                      AND p2.codigo_produto = :codigo_primeiro"
          << "                                    ORDER BY " + ultimoSeNulo("i2.prioridade_producao")
            + ", i2.id_item_tabela_pcp"
          << "                                    LIMIT 1))"
          << " WHERE " + filtro
          << " ORDER BY " + ultimoSeNulo("t.prioridade") + ", t.id_tabela_pcp, " + ultimoSeNulo("i.prioridade_producao")
            + ", i.id_item_tabela_pcp";
    query.bind(QStringLiteral("codigo_produto"), codigoProduto)
        .bind(QStringLiteral("codigo_primeiro"), codigoProduto)
        .bind(QStringLiteral("todos_itens"), todosItens ? 1 : 0);
    QList<OrdemProducao> resultado;
    for (const QSqlRecord &r : linhas(query)) {
        OrdemProducao o;
        o.id_tabela_pcp = valor(r, "id_tabela_pcp").toLongLong();
        o.descricao = texto(r, "descricao");
        o.operacao = texto(r, "operacao");
        o.id_item_tabela_pcp = valor(r, "id_item_tabela_pcp");
        o.situacao = texto(r, "situacao");
        o.codigo_almoxarifado = valor(r, "codigo_almoxarifado");
        o.imprime_etiqueta_pallet = valor(r, "imprime_etiqueta_pallet");
        o.id_layout_pallet = valor(r, "id_layout_pallet");
        o.pallet_distinto = valor(r, "pallet_distinto");
        o.exige_etiqueta_interna = valor(r, "exige_etiqueta_interna");
        resultado.append(o);
    }
    return resultado;
}

} // namespace

QList<OrdemCandidata> Q_OrdemProducaoDefault(
    const QString &codigoProduto, qint64 linha, const QVariant &empresa, const QDate &dia, qint64 processo)
{
    const QString produto = QStringLiteral("(pr.codigo_produto = :codigo_produto%1 OR :qualquer_produto%1 = 1)");
    const QString processoFiltro = QStringLiteral("(:processo%1 = 0 OR COALESCE(i.id_processo, 0) = :processo_item%1)");
    db::Query query;
    query << "SELECT x.id_tabela_pcp, x.id_item_tabela_pcp, x.generica, x.id_linha_producao, x.data_etiqueta"
          << "  FROM (SELECT 0 AS grupo, t.prioridade, i.prioridade_producao, t.id_tabela_pcp, i.id_item_tabela_pcp,"
          << "               CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END AS generica,"
          << "               t.id_linha_producao, i.data_etiqueta"
          << "          FROM korva_pcp.parametros pc"
          << "          JOIN korva_pcp.tabela_pcp t ON t.id_tabela_pcp = pc.id_tabela_pcp"
          << "          JOIN korva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"
          << "          JOIN korva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
          << "         WHERE pc.codigo_empresa = :codigo_empresa"
          << "           AND " + produto.arg(1) << "           AND t.situacao = 'A' AND i.situacao = 'A'"
          << "           AND " + processoFiltro.arg(1) << "           AND " + controleProducao("'S'")
          << "        UNION ALL"
          << "        SELECT 1, t.prioridade, i.prioridade_producao, t.id_tabela_pcp, i.id_item_tabela_pcp,"
          << "               CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END,"
          << "               t.id_linha_producao, i.data_etiqueta"
          << "          FROM korva_pcp.tabela_pcp t"
          << "          JOIN korva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"
          << "          JOIN korva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
          << "          LEFT JOIN korva_pcp.parametros pc ON pc.codigo_empresa = t.codigo_empresa"
          << "         WHERE t.id_linha_producao = :id_linha_producao"
          << "           AND t.data_programacao >= :dia AND t.data_programacao < :dia_seguinte"
          << "           AND " + produto.arg(2) << "           AND t.situacao = 'A' AND i.situacao = 'A'"
          << "           AND " + processoFiltro.arg(2) << "           AND " + controleProducao("'A', 'S'")
          << "       ) x"
          << " ORDER BY x.grupo, " + ultimoSeNulo("x.prioridade") + ", " + ultimoSeNulo("x.prioridade_producao")
            + ", x.id_tabela_pcp, x.id_item_tabela_pcp";
    const QString codigo = codigoProduto.isEmpty() ? QStringLiteral("0") : codigoProduto;
    const int qualquer = codigo == QLatin1String("0") ? 1 : 0;
    for (int n = 1; n <= 2; ++n) {
        query.bind(QStringLiteral("codigo_produto%1").arg(n), codigo)
            .bind(QStringLiteral("qualquer_produto%1").arg(n), qualquer)
            .bind(QStringLiteral("processo%1").arg(n), processo)
            .bind(QStringLiteral("processo_item%1").arg(n), processo);
    }
    query.bind(QStringLiteral("codigo_empresa"), empresa)
        .bind(QStringLiteral("id_linha_producao"), linha)
        .bind(QStringLiteral("dia"), dia.startOfDay())
        .bind(QStringLiteral("dia_seguinte"), dia.addDays(1).startOfDay());
    return candidatas(query);
}

QList<OrdemCandidata> Q_Prioridade_OP(const QString &codigoProduto, qint64 linha, qint64 processo)
{
    db::Query query;
    query << "SELECT t.id_tabela_pcp, i.id_item_tabela_pcp,"
          << "       CASE WHEN t.data_programacao IS NULL THEN 1 ELSE 0 END AS generica, t.id_linha_producao,"
          << "       i.data_etiqueta, t.prioridade, t.descricao"
          << "  FROM korva_pcp.tabela_pcp t"
          << "  JOIN korva_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp"
          << "  JOIN korva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
          << "  LEFT JOIN korva_pcp.parametros pc ON pc.codigo_empresa = t.codigo_empresa"
          << " WHERE t.id_linha_producao = :id_linha_producao"
          << "   AND pr.codigo_produto = :codigo_produto"
          << "   AND t.situacao = 'A' AND i.situacao = 'A'"
          << "   AND (:processo = 0 OR COALESCE(i.id_processo, 0) = :processo_item)"
          << "   AND " + controleProducao("'A', 'S'") << "   AND " + QString::fromLatin1(visivelNoTurno)
          << " ORDER BY " + ultimoSeNulo("t.prioridade") + ", " + ultimoSeNulo("i.prioridade_producao")
            + ", COALESCE(i.data_etiqueta, :hoje), t.id_tabela_pcp, i.id_item_tabela_pcp";
    query.bind(QStringLiteral("id_linha_producao"), linha)
        .bind(QStringLiteral("codigo_produto"), codigoProduto.trimmed())
        .bind(QStringLiteral("processo"), processo)
        .bind(QStringLiteral("processo_item"), processo)
        .bind(QStringLiteral("linha_turno"), linha)
        .bind(QStringLiteral("hoje"), QDate::currentDate().startOfDay());
    return candidatas(query);
}

QList<OrdemProducao> Q_OrdemProducao(const QString &codigoProduto, qint64 linha, bool todosItens)
{
    db::Query query;
    query.bind(QStringLiteral("linha_turno"), linha);
    return ordens(query,
        QStringLiteral("t.id_tabela_pcp IN (SELECT c.numero FROM korva.clausula_in c WHERE c.chave = 9) AND ")
            + QString::fromLatin1(visivelNoTurno),
        codigoProduto, todosItens);
}

QList<OrdemProducao> Q_PreEtiquetaOP(const QString &codigoProduto, qint64 ordem, bool todosItens)
{
    db::Query query;
    query.bind(QStringLiteral("id_tabela_pcp"), ordem);
    return ordens(query, QStringLiteral("t.id_tabela_pcp = :id_tabela_pcp"), codigoProduto, todosItens);
}

std::optional<DetalhesProduto> Q_DetalhesProduto(
    qint64 ordem, const QVariant &item, const QString &codigoProduto, const QString &origem)
{
    db::Query query;
    query << "SELECT pr.sequencial_produto, pr.codigo_produto, pr.descricao, pr.permite_peso_padrao,"
          << "       pr.tipo_peso_padrao, pr.peso_liquido, COALESCE(pr.peso_bruto, 0) AS peso_bruto,"
          << "       pr.tipo_classificacao, pr.utiliza_gancheira, pr.tara_gancheira, pr.tara_carretilha,"
          << "       pr.variacao_peso_padrao_minimo, pr.variacao_peso_padrao_maximo, pr.calcula_validade_sobre,"
          << "       pr.percentual_variacao_embalagem, pr.lote_abate_etiqueta, m.id_layout_exp, lpr.origem,"
          << "       t.id_tabela_pcp, i.id_item_tabela_pcp, COALESCE(t.id_ordem_venda, i.id_ordem_venda) AS "
             "id_ordem_venda,"
          << "       i.data_producao, t.operacao, COALESCE(i.qtd_minima_pecas, 0) AS qtd_minima_pecas,"
          << "       COALESCE(i.qtd_maxima_pecas, 0) AS qtd_maxima_pecas, i.quantidade, i.tolerancia,"
          << "       COALESCE(i.dias_validade, pr.dias_validade) AS dias_validade,"
          << "       COALESCE(i.tipo_unidade_medida, 'U') AS tipo_unidade_medida, i.limite_minimo_peso,"
          << "       COALESCE(i.limite_maximo_peso, 0) AS limite_maximo_peso, pl.numero_lote, pl.operacao_lote,"
          << "       i.id_parametro_lote, i.tara_ordem_producao, COALESCE(i.id_idioma, ly.id_idioma) AS id_idioma,"
          << "       i.data_etiqueta, COALESCE(i.imprime_validade, 1) AS imprime_validade,"
          << "       i.tara_embalagem AS tara_embalagem_ordem, i.data_abate, i.dias_congelamento, i.sexo, ly.ativo,"
          << "       CASE WHEN t.operacao = 'P' AND (COALESCE(pr.exige_etiqueta_interna, 0) = 1"
          << "                                       OR COALESCE(d.exige_etiqueta_interna, 0) = 1)"
          << "            THEN 1 ELSE 0 END AS exige_etiqueta_interna"
          << "  FROM korva_ven.produto pr"
          << "  JOIN korva_pcp.tabela_pcp t ON t.id_tabela_pcp = :ordem_producao"
          << "  LEFT JOIN korva_pcp.item_tabela_pcp i"
          << "    ON i.id_tabela_pcp = t.id_tabela_pcp AND i.id_item_tabela_pcp = :id_item_tabela_pcp"
          << "   AND i.sequencial_produto = pr.sequencial_produto"
          << "  LEFT JOIN korva_ven.linha_produto lpr ON lpr.id_linha_produto = pr.id_linha_produto"
          << "  LEFT JOIN korva_mat.material m ON m.id_material = pr.id_material"
          << "  LEFT JOIN korva_ven.layout_exp ly ON ly.id_layout_exp = m.id_layout_exp"
          << "  LEFT JOIN korva_pcp.parametro_lote pl ON pl.id_parametro_lote = i.id_parametro_lote"
          << "  LEFT JOIN korva_ven.ordem_venda ov ON ov.id_ordem_venda = COALESCE(t.id_ordem_venda, i.id_ordem_venda)"
          << "  LEFT JOIN korva_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate"
          << " WHERE pr.codigo_produto = :codigo_produto"
          << "   AND COALESCE(t.origem, lpr.origem) = :origem";
    query.bind(QStringLiteral("ordem_producao"), ordem)
        .bind(QStringLiteral("id_item_tabela_pcp"),
            item.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(item.toLongLong()))
        .bind(QStringLiteral("codigo_produto"), codigoProduto)
        .bind(QStringLiteral("origem"), origem)
        .exec();
    if (!query.next())
        return std::nullopt;
    const QSqlRecord r = query.record();
    DetalhesProduto d;
    d.sequencial_produto = valor(r, "sequencial_produto").toLongLong();
    d.codigo_produto = texto(r, "codigo_produto");
    d.descricao = texto(r, "descricao");
    d.permite_peso_padrao = valor(r, "permite_peso_padrao").toInt();
    d.tipo_peso_padrao = texto(r, "tipo_peso_padrao");
    d.peso_liquido = numero(r, "peso_liquido");
    d.peso_bruto = numero(r, "peso_bruto");
    d.tipo_classificacao = texto(r, "tipo_classificacao");
    d.utiliza_gancheira = valor(r, "utiliza_gancheira").toInt();
    d.tara_gancheira = numero(r, "tara_gancheira");
    d.tara_carretilha = numero(r, "tara_carretilha");
    d.variacao_peso_padrao_minimo = numero(r, "variacao_peso_padrao_minimo");
    d.variacao_peso_padrao_maximo = numero(r, "variacao_peso_padrao_maximo");
    d.id_layout_exp = valor(r, "id_layout_exp");
    d.origem = texto(r, "origem");
    d.id_tabela_pcp = valor(r, "id_tabela_pcp");
    d.id_item_tabela_pcp = valor(r, "id_item_tabela_pcp");
    d.id_ordem_venda = valor(r, "id_ordem_venda");
    d.data_producao = dataHora(r, "data_producao");
    d.operacao = texto(r, "operacao");
    d.qtd_minima_pecas = numero(r, "qtd_minima_pecas");
    d.qtd_maxima_pecas = numero(r, "qtd_maxima_pecas");
    d.quantidade_produzir = quantidadeProduzir(numero(r, "quantidade"), numero(r, "tolerancia"));
    d.dias_validade = valor(r, "dias_validade").toInt();
    d.tipo_unidade_medida = texto(r, "tipo_unidade_medida");
    d.limite_minimo_peso = numero(r, "limite_minimo_peso");
    d.limite_maximo_peso = numero(r, "limite_maximo_peso");
    d.numero_lote = valor(r, "numero_lote");
    d.operacao_lote = valor(r, "operacao_lote");
    d.id_parametro_lote = valor(r, "id_parametro_lote");
    d.tara_ordem_producao = valor(r, "tara_ordem_producao");
    d.id_idioma = valor(r, "id_idioma");
    d.data_etiqueta = dataHora(r, "data_etiqueta");
    d.imprime_validade = valor(r, "imprime_validade").toInt();
    d.tara_embalagem_Ordem = valor(r, "tara_embalagem_ordem");
    d.data_abate = dataHora(r, "data_abate");
    d.dias_congelamento = valor(r, "dias_congelamento");
    d.sexo = valor(r, "sexo");
    d.ativo = valor(r, "ativo");
    d.LOTE_ABATE_ETIQUETA = valor(r, "lote_abate_etiqueta");
    d.EXIGE_ETIQUETA_INTERNA = valor(r, "exige_etiqueta_interna").toInt();

    // Validity counts from the label date, or from the slaughter date when the product says so.
    const QString sobre = texto(r, "calcula_validade_sobre");
    const QVariant base = sobre.isEmpty() || sobre == QLatin1String("E") ? d.data_etiqueta : d.data_abate;
    d.data_validade = base.isNull() ? QVariant(QMetaType(QMetaType::QDateTime))
                                    : QVariant(base.toDateTime().addDays(d.dias_validade));

    // How far below its gross weight a box of the product may weigh.
    const double bruto = d.peso_bruto;
    if (bruto == 0)
        d.limite_peso = 0;
    else if (d.origem == QLatin1String("T"))
        d.limite_peso = bruto - bruto * 90 / 100;
    else if (d.id_item_tabela_pcp.isNull())
        d.limite_peso = bruto - bruto * 70 / 100;
    else if (!valor(r, "limite_minimo_peso").isNull())
        d.limite_peso = d.limite_minimo_peso;
    else
        d.limite_peso = bruto - bruto * numero(r, "percentual_variacao_embalagem") / 100;
    return d;
}

double quantidadeProduzir(double quantidade, double tolerancia)
{
    return emGramas(quantidade * (1 + tolerancia / 100));
}

LinhaTara Q_Tara(double pecas, const QVariant &item, const QString &codigoProduto)
{
    db::Query query;
    query << "SELECT COALESCE(e.utiliza_embalagem_plastica, 0) AS utiliza_embalagem_plastica,"
          << "       COALESCE(e.peso_embalagem_plastica, 0) AS peso_embalagem_plastica,"
          << "       COALESCE(e.peso_embalagem, 0) AS peso_caixa, i.tara_ordem_producao,"
          << "       i.tara_embalagem + i.tara_ordem_producao AS tara_embalagem_prg, i.tara_embalagem,"
          << "       peso_bruto_produto(pr.sequencial_produto, 0, :pecas_ordem, 1, i.tara_ordem_producao)"
          << "           AS bruto_ordem,"
          << "       peso_bruto_produto(pr.sequencial_produto, 0, :pecas_total, 1, 0) AS tara_total"
          << "  FROM korva_ven.produto pr"
          << "  LEFT JOIN korva_ven.embalagem e ON e.id_embalagem = pr.id_embalagem"
          << "  LEFT JOIN korva_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = :id_item_tabela_pcp"
          << " WHERE pr.codigo_produto = :codigo_produto";
    query.bind(QStringLiteral("pecas_ordem"), pecas)
        .bind(QStringLiteral("pecas_total"), pecas)
        .bind(QStringLiteral("id_item_tabela_pcp"),
            item.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(item.toLongLong()))
        .bind(QStringLiteral("codigo_produto"), codigoProduto)
        .exec();
    LinhaTara tara;
    if (!query.next())
        return tara;
    const QSqlRecord r = query.record();
    tara.utiliza_embalagem_plastica = valor(r, "utiliza_embalagem_plastica").toInt();
    tara.peso_embalagem_plastica = numero(r, "peso_embalagem_plastica");
    const double taraOrdem = numero(r, "tara_ordem_producao");
    tara.peso_embalagem = taraOrdem != 0 ? taraOrdem : numero(r, "peso_caixa");
    tara.tara_embalagem_prg = valor(r, "tara_embalagem_prg");
    tara.tara_embalagem = valor(r, "tara_embalagem").isNull() ? numero(r, "bruto_ordem") - tara.peso_embalagem
                                                              : numero(r, "tara_embalagem");
    tara.TARA_TOTAL = numero(r, "tara_total");
    return tara;
}

std::optional<QPair<QVariant, QVariant>> Q_Layout_Ordem(bool reprocesso, const QString &codigoProduto, qint64 ordem)
{
    const QString layout
        = QStringLiteral("CASE WHEN :reprocesso%1 = 1 THEN i.id_layout_exp_reprocesso ELSE i.id_layout_exp END");
    db::Query query;
    query << "SELECT " + layout.arg(1) + " AS id_layout_exp, ly.ativo"
          << "  FROM korva_pcp.item_tabela_pcp i"
          << "  JOIN korva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
          << "  LEFT JOIN korva_ven.layout_exp ly ON ly.id_layout_exp = " + layout.arg(2)
          << " WHERE i.id_tabela_pcp = :id_tabela_pcp AND pr.codigo_produto = :codigo_produto"
          << "   AND " + layout.arg(3) + " IS NOT NULL"
          << " ORDER BY " + ultimoSeNulo("i.prioridade_producao") + ", i.id_item_tabela_pcp";
    for (int n = 1; n <= 3; ++n)
        query.bind(QStringLiteral("reprocesso%1").arg(n), reprocesso ? 1 : 0);
    query.bind(QStringLiteral("id_tabela_pcp"), ordem).bind(QStringLiteral("codigo_produto"), codigoProduto).exec();
    if (!query.next())
        return std::nullopt;
    return qMakePair(query.value(QStringLiteral("id_layout_exp")), query.value(QStringLiteral("ativo")));
}

std::optional<QPair<QVariant, QVariant>> Q_Layout(const QString &codigoProduto)
{
    db::Query query;
    query << "SELECT m.id_layout_exp, ly.ativo"
          << "  FROM korva_ven.produto pr"
          << "  JOIN korva_mat.material m ON m.id_material = pr.id_material"
          << "  LEFT JOIN korva_ven.layout_exp ly ON ly.id_layout_exp = m.id_layout_exp"
          << " WHERE pr.codigo_produto = :codigo_produto";
    query.bind(QStringLiteral("codigo_produto"), codigoProduto).exec();
    if (!query.next())
        return std::nullopt;
    return qMakePair(query.value(QStringLiteral("id_layout_exp")), query.value(QStringLiteral("ativo")));
}

} // namespace korva::station::Consultas
