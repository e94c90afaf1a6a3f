#include "ValidarEtiqueta.h"

#include "Query.h"

#include <cmath>
#include <optional>

namespace korva::labels {

namespace {

struct ItemDaOrdem
{
    qint64 ordem = 0;
    QVariant empresa;
    QDateTime programacao;
    bool comPedido = false;
    qint64 produto = 0;
    QVariant grupo;
    double fator = 0;
};

std::optional<ItemDaOrdem> itemDaOrdem(const QString &codigoProduto, qint64 item, const QString &alias)
{
    db::Query query(alias);
    query << "SELECT t.id_tabela_pcp, t.codigo_empresa, t.data_programacao, i.id_ordem_venda,"
          << "       i.fator_rastreabilidade_desossa, pr.sequencial_produto, pr.id_grupo_produto"
          << "  FROM korva_pcp.item_tabela_pcp i"
          << "  JOIN korva_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp"
          << "  JOIN korva_ven.produto pr ON pr.codigo_produto = :codigo_produto"
          << " WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp";
    query.bind(QStringLiteral("codigo_produto"), codigoProduto).bind(QStringLiteral("id_item_tabela_pcp"), item).exec();
    if (!query.next())
        return std::nullopt;
    ItemDaOrdem dados;
    dados.ordem = query.value(QStringLiteral("id_tabela_pcp")).toLongLong();
    dados.empresa = query.value(QStringLiteral("codigo_empresa"));
    dados.programacao = query.dateTime(QStringLiteral("data_programacao"));
    dados.comPedido = !query.isNull(QStringLiteral("id_ordem_venda"));
    dados.produto = query.value(QStringLiteral("sequencial_produto")).toLongLong();
    if (!query.isNull(QStringLiteral("id_grupo_produto")))
        dados.grupo = query.value(QStringLiteral("id_grupo_produto")).toLongLong();
    // Null reads as 0: an item without a usable factor allows no pieces.
    dados.fator = query.value(QStringLiteral("fator_rastreabilidade_desossa")).toDouble();
    return dados;
}

// Up to the next whole piece, except for the remainders of a division that are below 0.00001.
double pecasInteiras(double pecas)
{
    return std::round(pecas + 0.49999);
}

double duasCasas(double valor)
{
    return std::round(valor * 100) / 100;
}

} // namespace

double QUANTIDADE_PC_RESTANTE(
    const QString &codigoProduto, const QVariant &item, PesagensDesossa pesagens, const QString &alias)
{
    if (item.isNull())
        return 0;
    const std::optional<ItemDaOrdem> dados = itemDaOrdem(codigoProduto, item.toLongLong(), alias);
    if (!dados || !(dados->fator > 0))
        return 0;

    db::Query query(alias);
    query << "SELECT (SELECT COUNT(*)"
          << "          FROM korva_pec.pesagem_desossa pd"
          << "          JOIN korva_pcp.ordem_producao op ON op.id_ordem_producao = pd.id_ordem_producao"
          << "          JOIN korva_pcp.linha_producao lp ON lp.id_linha_producao = op.id_linha_producao"
          << "         WHERE op.id_tabela_pcp = :ordem_desossa AND lp.tipo_processo = 'D'"
          << "           AND (:todas_pesagens = 1"
          << "             OR pd.sequencial_produto IN (SELECT pm.sequencial_produto"
          << "                                            FROM korva_ven.produto pm"
          << "                                            JOIN korva_pcp.familia_materia_prima fm"
          << "                                              ON fm.id_material = pm.id_material"
          << "                                            JOIN korva_ven.grupo_produto g"
          << "                                              ON g.id_familia_produto = fm.id_familia_produto"
          << "                                           WHERE g.id_grupo_produto = :grupo_desossa))) AS desossa,"
          // The item's carcasses whose classification its sales order's destination takes.
          << "       (SELECT COUNT(*)"
          << "          FROM korva_pec.registro_abate ra"
          << "          JOIN korva_pec.lote_abate la ON la.id_lote_abate = ra.id_lote_abate"
          << "          JOIN korva_pcp.linha_producao lp ON lp.id_linha_producao = ra.id_linha_producao"
          << "          JOIN korva_pcp.item_tabela_pcp ia ON ia.id_item_tabela_pcp = ra.id_item_tabela_pcp"
          << "          JOIN korva_ven.ordem_venda ov ON ov.id_ordem_venda = ia.id_ordem_venda"
          << "          JOIN korva_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate"
          << "         WHERE la.codigo_empresa = :empresa_item AND la.data_abate >= :dia_item"
          << "           AND la.data_abate < :dia_seguinte_item AND lp.tipo_processo = 'M'"
          << "           AND ra.id_item_tabela_pcp = :item_abate"
          << "           AND ((d.modelo_rastreabilidade = 'N' AND ra.resultado_classificacao IN ('EX', 'NR'))"
          << "             OR (d.modelo_rastreabilidade IN ('S', 'B') AND ra.resultado_classificacao = 'EX')))"
          << "       AS abate_item,"
          << "       (SELECT COUNT(*)"
          << "          FROM korva_pec.registro_abate ra"
          << "          JOIN korva_pec.lote_abate la ON la.id_lote_abate = ra.id_lote_abate"
          << "          JOIN korva_pcp.linha_producao lp ON lp.id_linha_producao = ra.id_linha_producao"
          << "         WHERE la.codigo_empresa = :empresa_dia AND la.data_abate >= :dia"
          << "           AND la.data_abate < :dia_seguinte AND lp.tipo_processo = 'M') AS abate_dia,"
          << "       (SELECT COUNT(*) FROM korva_pec.destino_abate d"
          << "         WHERE d.mercado_interno = 1 AND d.tipo_destino = 'D') AS destinos_internos,"
          << "       (SELECT COALESCE(SUM(le.quantidade), 0) FROM korva_pcp.lote_entrada le"
          << "         WHERE le.id_tabela_pcp = :ordem_produto AND le.sequencial_produto = :produto) AS produto,"
          // Other products of the group, each by its own item's factor.
          << "       (SELECT COALESCE(SUM(CASE WHEN COALESCE(ig.fator_rastreabilidade_desossa, 1) = 0"
          << "                                 THEN le.quantidade"
          << "                                 ELSE le.quantidade * 1.0 / COALESCE(ig.fator_rastreabilidade_desossa, 1)"
          << "                            END), 0)"
          << "          FROM korva_pcp.lote_entrada le"
          << "          JOIN korva_ven.produto po ON po.sequencial_produto = le.sequencial_produto"
          << "          LEFT JOIN korva_pcp.item_tabela_pcp ig ON ig.id_item_tabela_pcp = le.id_item_tabela_pcp"
          << "         WHERE le.id_tabela_pcp = :ordem_grupo AND po.id_grupo_produto = :grupo"
          << "           AND po.sequencial_produto <> :produto_grupo) AS grupo,"
          // The busiest product of the groups the product is composed of.
          << "       (SELECT COALESCE(MAX(s.pecas), 0)"
          << "          FROM (SELECT SUM(le.quantidade) AS pecas"
          << "                  FROM korva_pcp.lote_entrada le"
          << "                  JOIN korva_ven.produto po ON po.sequencial_produto = le.sequencial_produto"
          << "                 WHERE le.id_tabela_pcp = :ordem_componente"
          << "                   AND po.id_grupo_produto IN (SELECT fc.id_grupo_produto"
          << "                                                 FROM korva_pcp.familia_composicao_produto fc"
          << "                                                WHERE fc.sequencial_produto = :produto_componente)"
          << "                 GROUP BY le.sequencial_produto) s) AS componentes,"
          // The products composed of the product's group.
          << "       (SELECT COALESCE(SUM(le.quantidade), 0) FROM korva_pcp.lote_entrada le"
          << "         WHERE le.id_tabela_pcp = :ordem_composto"
          << "           AND le.sequencial_produto IN (SELECT fc.sequencial_produto"
          << "                                           FROM korva_pcp.familia_composicao_produto fc"
          << "                                          WHERE fc.id_grupo_produto = :grupo_composto)) AS compostos"
          << "  FROM dual";
    // An order without programming day has no slaughter of its day.
    const QDate dia = dados->programacao.date();
    const QVariant semDia { QMetaType(QMetaType::QDateTime) };
    const QVariant inicio = dia.isValid() ? QVariant(dia.startOfDay()) : semDia;
    const QVariant fim = dia.isValid() ? QVariant(dia.addDays(1).startOfDay()) : semDia;
    const QVariant grupo = dados->grupo.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : dados->grupo;
    query.bind(QStringLiteral("ordem_desossa"), dados->ordem)
        .bind(QStringLiteral("todas_pesagens"), pesagens == PesagensDesossa::Todas ? 1 : 0)
        .bind(QStringLiteral("grupo_desossa"), grupo)
        .bind(QStringLiteral("empresa_item"), dados->empresa)
        .bind(QStringLiteral("dia_item"), inicio)
        .bind(QStringLiteral("dia_seguinte_item"), fim)
        .bind(QStringLiteral("item_abate"), item.toLongLong())
        .bind(QStringLiteral("empresa_dia"), dados->empresa)
        .bind(QStringLiteral("dia"), inicio)
        .bind(QStringLiteral("dia_seguinte"), fim)
        .bind(QStringLiteral("ordem_produto"), dados->ordem)
        .bind(QStringLiteral("produto"), dados->produto)
        .bind(QStringLiteral("ordem_grupo"), dados->ordem)
        .bind(QStringLiteral("grupo"), grupo)
        .bind(QStringLiteral("produto_grupo"), dados->produto)
        .bind(QStringLiteral("ordem_componente"), dados->ordem)
        .bind(QStringLiteral("produto_componente"), dados->produto)
        .bind(QStringLiteral("ordem_composto"), dados->ordem)
        .bind(QStringLiteral("grupo_composto"), grupo)
        .exec();
    if (!query.next())
        return 0;
    const auto coluna = [&](const char *nome) { return query.value(QString::fromLatin1(nome)).toDouble(); };
    // Carcasses of a day without a sales order count once for every internal-market destination.
    const double abate = dados->comPedido ? coluna("abate_item") : coluna("abate_dia") * coluna("destinos_internos");
    const double entrou = coluna("desossa") + abate;
    const double produto = pecasInteiras(coluna("produto") / dados->fator);
    const double grupoProduzido = duasCasas(coluna("grupo"));
    const double composicao = pecasInteiras((coluna("componentes") + coluna("compostos")) / dados->fator);
    return duasCasas(entrou - (produto + grupoProduzido + composicao));
}

} // namespace korva::labels
