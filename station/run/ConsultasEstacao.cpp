/*
 * Read-only queries behind the station: the lines a user may run, one line's settings, a day's
 * automatic-production rows, company and scale parameters, and a line's manual processes. Each
 * builds a db::Query, binds named values and hands it to linhas or primeira to run.
 * linhasPermitidas is shared SQL that limits every line query to active, automated lines assigned
 * to the database user.
 */
#include "ConsultasEstacao.h"

#include "CommonRoutines.h"
#include "Query.h"

#include <QSqlField>

namespace korva::station::Consultas {

// Runs the query and collects every row in order; the list is empty when nothing matches.
QList<QSqlRecord> linhas(db::Query &query)
{
    query.exec();
    QList<QSqlRecord> resultado;
    while (query.next())
        resultado.append(query.record());
    return resultado;
}

namespace {

// Returns the first row only, or an empty QSqlRecord when the query returns none;
// parametrosEmpresa tests that with isEmpty.
QSqlRecord primeira(db::Query &query)
{
    query.exec();
    return query.next() ? query.record() : QSqlRecord();
}

// The lines a user may run: active, on an automated conveyor, of a permitted company, assigned to the user.
const char *const linhasPermitidas = "  FROM korva_pcp.linha_producao lp"
                                     " WHERE lp.ativa = 1"
                                     "   AND lp.utiliza_esteira_automatizada = 1"
                                     "   AND lp.codigo_empresa IN (SELECT ep.codigo_empresa"
                                     "                               FROM korva.empresas_permitidas ep)"
                                     "   AND EXISTS (SELECT 1 FROM korva_pcp.usuario_linha_producao u"
                                     "                WHERE u.id_linha_producao = lp.id_linha_producao"
                                     "                  AND u.usuario = TRIM(usuario_banco()))";

} // namespace

QList<QSqlRecord> linhasDoUsuario()
{
    db::Query query;
    // A made-up row with id 0 and description 'TODAS' is taken from dual and united with the
    // permitted lines. Its columns are nulls or fixed values (error label 1, weighing timeout
    // 7000) so that both branches line up. ORDER BY 3 sorts by description, so 'TODAS' lands among
    // the lines by name, and UNION drops identical rows.
    query << "SELECT 0 AS id_linha_producao, 1 AS codigo_empresa, 'TODAS' AS descricao,"
          << "       NULL AS codigo_almoxarifado_producao, NULL AS fornecedor_esteira_automat,"
          << "       NULL AS pre_etiqueta_id_tabela_pcp, NULL AS tipo_processo, NULL AS codigo_fabrica,"
          << "       NULL AS permite_selecionar_op, NULL AS utiliza_processo_producao,"
          << "       NULL AS desativar_controle_pc_produz, NULL AS id_layout_pre_etq_erro,"
          << "       1 AS imprime_etiqueta_erro, 7000 AS timeout_pesagem, NULL AS host_automatizacao,"
          << "       NULL AS port_automatizacao"
          << "  FROM dual"
          << "UNION"
          << "SELECT lp.id_linha_producao, lp.codigo_empresa, lp.descricao,"
          << "       lp.codigo_almoxarifado_producao, lp.fornecedor_esteira_automat,"
          << "       lp.pre_etiqueta_id_tabela_pcp, lp.tipo_processo, lp.codigo_fabrica,"
          << "       lp.permite_selecionar_op, lp.utiliza_processo_producao,"
          << "       lp.desativar_controle_pc_produz, lp.id_layout_pre_etq_erro,"
          << "       lp.imprime_etiqueta_erro, lp.timeout_pesagem, lp.host_automatizacao,"
          << "       lp.port_automatizacao" << linhasPermitidas << "ORDER BY 3";
    return linhas(query);
}

// The same permitted lines with fewer columns, only those whose conveyor supplier matches, sorted
// by description; the list is empty for an unknown supplier.
QList<QSqlRecord> linhasDoFornecedor(const QString &fornecedor)
{
    db::Query query;
    query << "SELECT lp.id_linha_producao, lp.codigo_empresa, lp.descricao, lp.timeout_pesagem,"
          << "       lp.host_automatizacao, lp.port_automatizacao" << linhasPermitidas
          << "   AND lp.fornecedor_esteira_automat = :fornecedor"
          << " ORDER BY lp.descricao";
    query.bind(QStringLiteral("fornecedor"), fornecedor);
    return linhas(query);
}

// One line's settings. The record is empty when the line does not exist or is not among the user's
// permitted lines, and a null pre-label order becomes 0.
QSqlRecord linhaProducao(qint64 linha)
{
    db::Query query;
    query << "SELECT lp.id_linha_producao, lp.codigo_empresa, lp.descricao, lp.timeout_pesagem,"
          << "       lp.imprime_etiqueta_erro,"
          << "       COALESCE(lp.pre_etiqueta_id_tabela_pcp, 0) AS pre_etiqueta_id_tabela_pcp,"
          << "       lp.host_automatizacao, lp.port_automatizacao, lp.tipo_processo, lp.codigo_fabrica,"
          << "       lp.desativar_controle_pc_produz, lp.codigo_almoxarifado_producao,"
          << "       lp.id_layout_pre_etq_erro, lp.permite_selecionar_op" << linhasPermitidas
          << "   AND lp.id_linha_producao = :id_linha_producao";
    query.bind(QStringLiteral("id_linha_producao"), linha);
    return primeira(query);
}

QList<QSqlRecord> producaoDoDia(const QDate &dia, qint64 linha)
{
    // The box's gross weight is its net weight plus the product's production tare, or plus the box's own total
    // tare when the product has none. Rows whose pre-label (or its product) is unknown come in the second branch.
    db::Query query;
    // For net weight 20.0 and tara_producao 0.8, peso is 20.8 and tara is 0.8; with tara_producao
    // null or 0 and tara_total 0.5, peso is 20.5. Only the first branch requires origem_automatica
    // = 1. Rows without a lote_entrada take weight and pieces from the pre-label, and the newest
    // ids come first.
    query << "SELECT pa.id_producao_automatica, pa.data_criacao, pa.id_pre_etiqueta, pr.codigo_produto,"
          << "       pr.descricao AS descproduto,"
          << "       le.peso + CASE WHEN COALESCE(pr.tara_producao, 0) = 0 THEN le.tara_total"
          << "                      ELSE pr.tara_producao END AS peso,"
          << "       CASE WHEN COALESCE(pr.tara_producao, 0) = 0 THEN le.tara_total"
          << "            ELSE pr.tara_producao END AS tara,"
          << "       COALESCE(le.peso, pe.peso_liquido) AS peso_liquido,"
          << "       COALESCE(le.quantidade, pe.pecas) AS qtd_pecas,"
          << "       COALESCE(le.id_tabela_pcp, pa.id_tabela_pcp) AS op,"
          << "       le.numero_caixa, pa.mensagem_erro AS mensagem"
          << "  FROM korva_pcp.producao_automatica pa"
          << "  JOIN korva_pcp.pre_etiqueta pe ON pe.id_pre_etiqueta = pa.id_pre_etiqueta"
          << "  JOIN korva_ven.produto pr ON pr.sequencial_produto = pe.sequencial_produto"
          << "  LEFT JOIN korva_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada"
          << " WHERE pa.data_criacao >= :inicio AND pa.data_criacao < :fim"
          << "   AND pa.origem_automatica = 1"
          << "   AND (:linha_todas = 0 OR pa.id_linha_producao = :linha)"
          << "UNION ALL"
          << "SELECT pa.id_producao_automatica, pa.data_criacao, pa.id_pre_etiqueta, NULL, NULL, NULL, NULL, NULL,"
          << "       NULL, pa.id_tabela_pcp, NULL, pa.mensagem_erro"
          << "  FROM korva_pcp.producao_automatica pa"
          << " WHERE pa.data_criacao >= :inicio2 AND pa.data_criacao < :fim2"
          << "   AND (:linha_todas2 = 0 OR pa.id_linha_producao = :linha2)"
          << "   AND NOT EXISTS (SELECT 1 FROM korva_pcp.pre_etiqueta pe"
          << "                     JOIN korva_ven.produto pr ON pr.sequencial_produto = pe.sequencial_produto"
          << "                    WHERE pe.id_pre_etiqueta = pa.id_pre_etiqueta)"
          << " ORDER BY 1 DESC";
    // The day runs from its start up to the next day's start, which is excluded: a row at 23:59:59
    // counts, while one at the next midnight belongs to the next day.
    const QDateTime inicio = dia.startOfDay();
    const QDateTime fim = dia.addDays(1).startOfDay();
    query.bind(QStringLiteral("inicio"), inicio).bind(QStringLiteral("fim"), fim);
    // Each branch has its own placeholders (suffix 2), so every value is bound twice.
    query.bind(QStringLiteral("inicio2"), inicio).bind(QStringLiteral("fim2"), fim);
    // A linha of 0, the id of the 'TODAS' row, switches the line filter off; any other id keeps
    // only that line's rows.
    query.bind(QStringLiteral("linha_todas"), linha).bind(QStringLiteral("linha"), linha);
    query.bind(QStringLiteral("linha_todas2"), linha).bind(QStringLiteral("linha2"), linha);
    return linhas(query);
}

// Returns the company's production parameters with its box-number format and SIF, plus the
// server's clock. The LEFT JOINs leave those columns null when their rows are missing.
QSqlRecord parametrosEmpresa(const QVariant &codigoEmpresa)
{
    db::Query query;
    query << "SELECT p.codigo_empresa, p.producao, p.reprocessamento, p.reclassificacao, p.hora_inicio_dia,"
          << "       p.habilitado_ue, p.id_tabela_pcp, p.tara_carretilha, p.tara_gancheira,"
          << "       p.utiliza_controle_producao, p.informar_layout_reprocesso, p.utiliza_retorno_materia_prima,"
          << "       n.formato_numero_caixa, n.imprime_empresa, e.sif, sysdate() AS data_servidor"
          << "  FROM korva_pcp.parametros p"
          << "  LEFT JOIN korva_pcp.parametro_numero_etiqueta n ON n.codigo_empresa = p.codigo_empresa"
          << "  LEFT JOIN korva_fis.empresa e ON e.codigo_empresa = p.codigo_empresa"
          << " WHERE p.codigo_empresa = :codigo_empresa";
    query.bind(QStringLiteral("codigo_empresa"), codigoEmpresa);
    QSqlRecord parametros = primeira(query);
    // When there is no parameters row, the record is returned empty, with no hora_transacao added.
    if (parametros.isEmpty())
        return parametros;
    // The server's time of day decides whether a box still belongs to the previous production day.
    QSqlField hora(QStringLiteral("hora_transacao"), QMetaType(QMetaType::QString));
    // hora_transacao holds the server time as text, e.g. 05:30 for a server at half past five in
    // the morning.
    hora.setValue(
        db::Query::toDateTime(parametros.value(QStringLiteral("data_servidor"))).toString(QStringLiteral("HH:mm")));
    parametros.append(hora);
    return parametros;
}

// Finds a station's scale parameters by company and by name. The name is trimmed and both sides
// are upper-cased, so case is ignored; the record is empty when none matches.
QSqlRecord parametrosProducao(const QVariant &codigoEmpresa, const QString &estacao)
{
    db::Query query;
    query << "SELECT p.* FROM korva_pcp.parametro_balanca p"
          << " WHERE p.codigo_empresa = :codigo_empresa AND UPPER(p.estacao) = :nome_estacao";
    query.bind(QStringLiteral("codigo_empresa"), codigoEmpresa)
        .bind(QStringLiteral("nome_estacao"), estacao.trimmed().toUpper());
    return primeira(query);
}

QList<QSqlRecord> processosManuais(qint64 linha)
{
    db::Query query;
    // Keeps only processes weighed out manually ('M'), in sequence order. possui_processo_irmao
    // counts this line's processes that share the same agrupar, the process itself included, so
    // only a value above 1 means a sibling. A null agrupar matches nothing and gives 0.
    query << "SELECT lp.id_processo, p.descricao, lp.sequencia, lp.codigo_almoxarifado, p.agrupar,"
          << "       (SELECT COUNT(*) FROM korva_pcp.linha_producao_processo lp2"
          << "          JOIN korva_pcp.processo p2 ON p2.id_processo = lp2.id_processo"
          << "         WHERE lp2.id_linha_producao = lp.id_linha_producao AND p2.agrupar = p.agrupar)"
          << "       AS possui_processo_irmao"
          << "  FROM korva_pcp.linha_producao_processo lp"
          << "  JOIN korva_pcp.processo p ON p.id_processo = lp.id_processo"
          << " WHERE lp.id_linha_producao = :id_linha_producao AND lp.pesagem_saida = 'M'"
          << " ORDER BY lp.sequencia";
    query.bind(QStringLiteral("id_linha_producao"), linha);
    return linhas(query);
}

} // namespace korva::station::Consultas
