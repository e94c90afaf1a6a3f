#include "ConsultarRastreioOrigem.h"

#include "Query.h"

namespace korva::labels {

TRastreioOrigem ConsultarRastreioOrigem(double idRastreio, const QString &alias)
{
    db::Query query(alias);
    query << "SELECT r.id_recepcao_produto AS id_ordem_recebimento, r.data_recepcao,"
          << "       i.id_recepcao_item_rastreado, pr.codigo_produto, SUBSTR(pr.descricao, 1, 40) AS descricao,"
          << "       i.sif, r.tipo_documento, r.numero_documento, i.data_producao, i.data_validade, i.lote,"
          << "       pr.codigo_unidade_medida,"
          << "       SUM(CASE WHEN l.id_item_recepcao_produto IS NOT NULL THEN l.peso ELSE 0 END) AS recepcionado,"
          << "       SUM(CASE WHEN l.id_item_recepcao_produto IS NULL AND l.id_tabela_pcp IS NOT NULL"
          << "                 AND l.id_item_lote_devolucao IS NULL THEN l.peso ELSE 0 END) AS produzido"
          << "  FROM korva_pcp.recepcao_item_rastreado i"
          << "  JOIN korva_ven.recepcao_produto r ON r.id_recepcao_produto = i.id_recepcao_produto"
          << "  JOIN korva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
          << "  JOIN korva_pcp.lote_entrada l ON l.id_rastreio_origem = i.id_recepcao_item_rastreado"
          << " WHERE i.id_recepcao_item_rastreado = :id_rastreio AND COALESCE(i.ignorar_recepcao, 0) = 0"
          << " GROUP BY i.id_recepcao_item_rastreado, pr.codigo_produto, pr.descricao, pr.codigo_unidade_medida,"
          << "          i.sif, r.tipo_documento, r.numero_documento, i.data_producao, i.data_validade, i.lote,"
          << "          r.id_recepcao_produto, r.data_recepcao";
    query.bind(QStringLiteral("id_rastreio"), qint64(idRastreio)).exec();
    TRastreioOrigem rastreio;
    if (!query.next())
        return rastreio;
    rastreio.idOrdemRecebimento = query.value(QStringLiteral("id_ordem_recebimento")).toDouble();
    rastreio.dataRecebimento = query.dateTime(QStringLiteral("data_recepcao"));
    rastreio.idRastreioOrigem = query.value(QStringLiteral("id_recepcao_item_rastreado")).toDouble();
    rastreio.pesoRecepcionado = query.value(QStringLiteral("recepcionado")).toDouble();
    rastreio.pesoProduzido = query.value(QStringLiteral("produzido")).toDouble();
    rastreio.saldoProduzir = rastreio.pesoRecepcionado - rastreio.pesoProduzido;
    rastreio.unidadeMedida = query.value(QStringLiteral("codigo_unidade_medida")).toString();
    return rastreio;
}

} // namespace korva::labels
