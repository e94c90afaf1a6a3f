/*
 * Runs the page's read-only queries on a named connection and turns their rows into LinhaPlanta
 * and RegistroProducao values. Every production query goes through registros, which joins each
 * production row to its input lot and product; the public methods differ only in the WHERE clause,
 * the bound values and the ordering they hand it. Each call builds a fresh db::Query on the alias,
 * so a connection must be open under that alias before any call.
 */
#include "ConsultasPainel.h"

#include "CatalogoErros.h"
#include "Query.h"

namespace korva::painel {

ConsultasPainel::ConsultasPainel(QString alias)
    : m_alias(std::move(alias))
{ }

QDateTime ConsultasPainel::agora() const
{
    db::Query query(m_alias);
    // One row is expected; the result of next() is not checked.
    query << "SELECT sysdate() AS agora FROM dual";
    query.exec();
    query.next();
    return query.dateTime(QStringLiteral("agora"));
}

QList<LinhaPlanta> ConsultasPainel::linhas() const
{
    db::Query query(m_alias);
    // A line whose ativa is NULL counts as active.
    query << "SELECT id_linha_producao, descricao FROM korva_pcp.linha_producao"
          << " WHERE COALESCE(ativa, 1) = 1 ORDER BY id_linha_producao";
    query.exec();
    QList<LinhaPlanta> linhas;
    while (query.next())
        linhas.append({ query.value(QStringLiteral("id_linha_producao")).toLongLong(),
            query.value(QStringLiteral("descricao")).toString() });
    return linhas;
}

QList<RegistroProducao> ConsultasPainel::registros(
    const QString &condicao, const QList<QPair<QString, QVariant>> &valores, const QString &final) const
{
    db::Query query(m_alias);
    // The LEFT JOINs keep production rows that have no input lot; their lot and product columns
    // come back null.
    query << "SELECT pa.id_producao_automatica, pa.id_linha_producao, pa.data_criacao, pa.mensagem_erro,"
          << "       pa.id_lote_entrada, le.numero_caixa, le.peso, COALESCE(le.id_tabela_pcp, pa.id_tabela_pcp) AS op,"
          << "       pr.codigo_produto, pr.descricao AS produto"
          << "  FROM korva_pcp.producao_automatica pa"
          << "  LEFT JOIN korva_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada"
          << "  LEFT JOIN korva_ven.produto pr ON pr.sequencial_produto = le.sequencial_produto" << condicao << final;
    // Bound after the text is complete; each name must match a placeholder in condicao or final.
    for (const auto &[nome, valor] : valores)
        query.bind(nome, valor);
    query.exec();
    QList<RegistroProducao> registros;
    while (query.next()) {
        RegistroProducao r;
        r.id = query.value(QStringLiteral("id_producao_automatica")).toLongLong();
        r.linha = query.value(QStringLiteral("id_linha_producao")).toLongLong();
        r.quando = query.dateTime(QStringLiteral("data_criacao"));
        r.mensagem = query.value(QStringLiteral("mensagem_erro")).toString();
        // Recorded means the row has an input lot. Only unrecorded rows get a code from their
        // message, recorded ones get 0. Null columns read as 0 or empty (e.g. peso).
        r.gravada = !query.isNull(QStringLiteral("id_lote_entrada"));
        r.codigo = r.gravada ? 0 : station::Erros::codigoDaMensagem(query.value(QStringLiteral("mensagem_erro")));
        r.numeroCaixa = query.value(QStringLiteral("numero_caixa")).toString();
        r.codigoProduto = query.value(QStringLiteral("codigo_produto")).toString();
        r.produto = query.value(QStringLiteral("produto")).toString();
        r.peso = query.value(QStringLiteral("peso")).toDouble();
        // Kept as a QVariant so a missing order stays null: the lot's pcp table id, else the
        // production row's.
        r.ordem = query.value(QStringLiteral("op"));
        registros.append(r);
    }
    return registros;
}

QList<RegistroProducao> ConsultasPainel::registrosDesde(const QDateTime &inicio) const
{
    // Inclusive bound: a row created exactly at inicio is returned.
    return registros(QStringLiteral(" WHERE pa.data_criacao >= :inicio"), { { QStringLiteral("inicio"), inicio } },
        QStringLiteral(" ORDER BY pa.id_producao_automatica"));
}

QList<RegistroProducao> ConsultasPainel::registrosAposId(qint64 id) const
{
    // Strict bound: passing the highest id already read returns only newer rows.
    return registros(QStringLiteral(" WHERE pa.id_producao_automatica > :id"), { { QStringLiteral("id"), id } },
        QStringLiteral(" ORDER BY pa.id_producao_automatica"));
}

QList<RegistroProducao> ConsultasPainel::ultimasCaixas(qint64 linha, const QDateTime &antes, int quantas) const
{
    // Strictly before antes and recorded rows only, newest first, ties on time broken by the
    // higher id; quantas 8 gives at most 8 boxes. The limit is bound like the other values.
    return registros(QStringLiteral(" WHERE pa.id_linha_producao = :linha AND pa.data_criacao < :antes"
                                    "   AND pa.id_lote_entrada IS NOT NULL"),
        { { QStringLiteral("linha"), linha }, { QStringLiteral("antes"), antes },
            { QStringLiteral("quantas"), quantas } },
        QStringLiteral(" ORDER BY pa.data_criacao DESC, pa.id_producao_automatica DESC LIMIT :quantas"));
}

qint64 ConsultasPainel::maiorId() const
{
    db::Query query(m_alias);
    // COALESCE makes an empty table answer 0 rather than NULL.
    query << "SELECT COALESCE(MAX(id_producao_automatica), 0) AS maior FROM korva_pcp.producao_automatica";
    query.exec();
    query.next();
    return query.value(QStringLiteral("maior")).toLongLong();
}

} // namespace korva::painel
