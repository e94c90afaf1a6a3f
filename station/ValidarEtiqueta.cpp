#include "ValidarEtiqueta.h"

#include "Query.h"

#include <cmath>

namespace korva::station {

namespace {

struct ItemDaOrdem
{
    qint64 ordem = 0;
    QVariant empresa;
    QDateTime programacao;
    qint64 produto = 0;
    double fator = 1;
};

std::optional<ItemDaOrdem> itemDaOrdem(const QString &codigoProduto, qint64 item)
{
    db::Query query;
    query << "SELECT t.id_tabela_pcp, t.codigo_empresa, t.data_programacao, pr.sequencial_produto,"
          << "       i.fator_rastreabilidade_desossa"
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
    dados.produto = query.value(QStringLiteral("sequencial_produto")).toLongLong();
    const double fator = query.value(QStringLiteral("fator_rastreabilidade_desossa")).toDouble();
    dados.fator = fator > 0 ? fator : 1;
    return dados;
}

// Pieces in the order's produced boxes whose product passes the condition on po (the box's product) and pr (the
// item's product).
const char *const pecasProduzidas = "(SELECT COALESCE(SUM(le.quantidade), 0)"
                                    "   FROM korva_pcp.lote_entrada le"
                                    "   JOIN korva_ven.produto po ON po.sequencial_produto = le.sequencial_produto"
                                    "  WHERE le.id_tabela_pcp = :ordem_%1 AND le.producao = 1"
                                    "    AND COALESCE(le.estorno, 0) = 0 AND (%2))";

} // namespace

double QUANTIDADE_PC_RESTANTE(const QString &codigoProduto, const QVariant &item)
{
    if (item.isNull())
        return 0;
    const std::optional<ItemDaOrdem> dados = itemDaOrdem(codigoProduto, item.toLongLong());
    if (!dados)
        return 0;

    db::Query query;
    query << "SELECT (SELECT COUNT(*)"
          << "          FROM korva_pec.pesagem_desossa pd"
          << "          JOIN korva_pcp.ordem_producao op ON op.id_ordem_producao = pd.id_ordem_producao"
          << "          JOIN korva_pcp.linha_producao lp ON lp.id_linha_producao = op.id_linha_producao"
          << "          JOIN korva_ven.produto pp ON pp.sequencial_produto = pd.sequencial_produto"
          << "         WHERE op.id_tabela_pcp = :ordem_desossa AND lp.tipo_processo = 'D'"
          << "           AND pp.id_material IN (SELECT fm.id_material"
          << "                                    FROM korva_pcp.familia_materia_prima fm"
          << "                                    JOIN korva_ven.grupo_produto g"
          << "                                      ON g.id_familia_produto = fm.id_familia_produto"
          << "                                   WHERE g.id_grupo_produto = pr.id_grupo_produto)) AS desossa,"
          << "       (SELECT COUNT(*)"
          << "          FROM korva_pec.registro_abate ra"
          << "          JOIN korva_pec.lote_abate la ON la.id_lote_abate = ra.id_lote_abate"
          << "          JOIN korva_pcp.linha_producao lp ON lp.id_linha_producao = ra.id_linha_producao"
          << "         WHERE la.codigo_empresa = :empresa AND la.data_abate >= :dia AND la.data_abate < :dia_seguinte"
          << "           AND lp.tipo_processo = 'M' AND ra.id_item_tabela_pcp = :item_abate) AS abate,"
          << QString::fromLatin1(pecasProduzidas)
                 .arg(QStringLiteral("produto"), QStringLiteral("po.sequencial_produto = pr.sequencial_produto"))
            + QStringLiteral(" AS produto,")
          << QString::fromLatin1(pecasProduzidas)
                 .arg(QStringLiteral("grupo"),
                     QStringLiteral("po.id_grupo_produto = pr.id_grupo_produto"
                                    " AND po.sequencial_produto <> pr.sequencial_produto"))
            + QStringLiteral(" AS grupo,")
          << QString::fromLatin1(pecasProduzidas)
                 .arg(QStringLiteral("composicao"),
                     QStringLiteral("po.id_grupo_produto IN (SELECT fc.id_grupo_produto"
                                    " FROM korva_pcp.familia_composicao_produto fc"
                                    " WHERE fc.sequencial_produto = pr.sequencial_produto)"
                                    " AND COALESCE(po.id_grupo_produto, -1) <> COALESCE(pr.id_grupo_produto, -1)"))
            + QStringLiteral(" AS composicao")
          << "  FROM korva_ven.produto pr"
          << " WHERE pr.sequencial_produto = :sequencial_produto";
    // An order without programming day has no slaughter lots of its day.
    const QDate dia = dados->programacao.date();
    const QVariant semDia(QMetaType(QMetaType::QDateTime));
    query.bind(QStringLiteral("ordem_desossa"), dados->ordem)
        .bind(QStringLiteral("empresa"), dados->empresa)
        .bind(QStringLiteral("dia"), dia.isValid() ? QVariant(dia.startOfDay()) : semDia)
        .bind(QStringLiteral("dia_seguinte"), dia.isValid() ? QVariant(dia.addDays(1).startOfDay()) : semDia)
        .bind(QStringLiteral("item_abate"), item.toLongLong())
        .bind(QStringLiteral("ordem_produto"), dados->ordem)
        .bind(QStringLiteral("ordem_grupo"), dados->ordem)
        .bind(QStringLiteral("ordem_composicao"), dados->ordem)
        .bind(QStringLiteral("sequencial_produto"), dados->produto)
        .exec();
    if (!query.next())
        return 0;
    const auto boxed = [&](const char *coluna) {
        return std::ceil(query.value(QString::fromLatin1(coluna)).toDouble() / dados->fator);
    };
    const double entrou
        = query.value(QStringLiteral("desossa")).toDouble() + query.value(QStringLiteral("abate")).toDouble();
    const double restante = entrou - boxed("produto") - boxed("grupo") - boxed("composicao");
    return std::round(restante * 100) / 100;
}

} // namespace korva::station
