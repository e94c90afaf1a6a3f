/*
 * Closes an order item once enough of it has been produced. It locks the item's row, then counts
 * or weighs the item's produced entry lots. It compares that with the target from
 * Consultas::quantidadeProduzir and marks the item 'C' once the target is reached.
 */
#include "VerificaQuantidadeProduzida.h"

#include "ConsultasOrdem.h"
#include "DadosCaixa.h"
#include "Query.h"
#include "SepararLeitura.h"

namespace korva::station {

void VerificaQuantidadeProduzida(const DadosCaixa &caixa)
{
    // A box with no product details or no item id has nothing to close.
    if (!caixa.ordem.detalhes || caixa.ordem.detalhes->id_item_tabela_pcp.isNull())
        return;
    const DetalhesProduto &detalhes = *caixa.ordem.detalhes;
    const qint64 item = detalhes.id_item_tabela_pcp.toLongLong();

    // Another station recording a box of this item waits here until its box is in, and so is counted below.
    db::Query trava;
    // Setting situacao to itself changes nothing, but it takes the row's lock for the rest of the
    // transaction.
    trava << "UPDATE korva_pcp.item_tabela_pcp SET situacao = situacao WHERE id_item_tabela_pcp = :id_item_tabela_pcp";
    trava.bind(QStringLiteral("id_item_tabela_pcp"), item).exec();

    db::Query query;
    // The item's boxes counted and weighed in one pass over its index: every box asks, and an item grows all day.
    query << "SELECT COALESCE(i.quantidade, 0) AS quantidade, COALESCE(i.tolerancia, 0) AS tolerancia,"
          << "       feitas.caixas, feitas.peso"
          << "  FROM korva_pcp.item_tabela_pcp i"
          << "  JOIN korva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
          << " CROSS JOIN (SELECT COUNT(*) AS caixas, COALESCE(SUM(le.peso), 0) AS peso"
          << "               FROM korva_pcp.lote_entrada le"
          << "              WHERE le.id_item_tabela_pcp = :id_item_tabela_pcp AND le.producao = 1) feitas"
          << " WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp AND pr.codigo_produto = :codigo_produto";
    query.bind(QStringLiteral("id_item_tabela_pcp"), item)
        .bind(QStringLiteral("codigo_produto"), caixa.leitura.FCodigoProduto)
        .exec();
    // No row comes back when the item is gone or its product's code differs from the one read from
    // the box, and then nothing is closed.
    if (!query.next())
        return;
    // Items in units count boxes; any other unit sums the boxes' weight, passed through emGramas.
    const bool unidades = detalhes.tipo_unidade_medida == QLatin1String("U");
    const double produzida = unidades ? query.value(QStringLiteral("caixas")).toDouble()
                                      : emGramas(query.value(QStringLiteral("peso")).toDouble());
    const double quantidade_produzir = Consultas::quantidadeProduzir(
        query.value(QStringLiteral("quantidade")).toDouble(), query.value(QStringLiteral("tolerancia")).toDouble());
    // Equality closes the item too: a target of 100 with 100 boxes counted falls through to the
    // update.
    if (quantidade_produzir > produzida)
        return;

    db::Query conclui;
    conclui << "UPDATE korva_pcp.item_tabela_pcp SET situacao = 'C'"
            << " WHERE id_item_tabela_pcp = :id_item_tabela_pcp AND sequencial_produto = :sequencial_produto";
    conclui.bind(QStringLiteral("id_item_tabela_pcp"), item)
        .bind(QStringLiteral("sequencial_produto"), detalhes.sequencial_produto)
        .exec();
}

} // namespace korva::station
