/*
 * Converts database rows into the station's plain structs. Each deRegistro looks columns up by
 * name in the QSqlRecord. A missing or Null column gives an invalid QVariant, which toInt,
 * toLongLong and toString turn into 0 or an empty string. Fields kept as QVariant keep the Null,
 * so later steps can tell it apart from 0.
 */
#include "LinhaProducao.h"

namespace korva::station {

LinhaProducao LinhaProducao::deRegistro(const QSqlRecord &r)
{
    LinhaProducao l;
    // An empty record, such as the one linhaProducao returns when the user may not run the line,
    // yields id 0 and an empty description, so todas() is false.
    l.id_linha_producao = r.value(QStringLiteral("id_linha_producao")).toLongLong();
    l.codigo_empresa = r.value(QStringLiteral("codigo_empresa")).toInt();
    l.descricao = r.value(QStringLiteral("descricao")).toString();
    l.fornecedor_esteira_automat = r.value(QStringLiteral("fornecedor_esteira_automat")).toString();
    l.codigo_almoxarifado_producao = r.value(QStringLiteral("codigo_almoxarifado_producao"));
    // The query already sends 0 for an unset value, and toInt keeps a Null at 0 as well.
    l.pre_etiqueta_id_tabela_pcp = r.value(QStringLiteral("pre_etiqueta_id_tabela_pcp")).toInt();
    l.tipo_processo = r.value(QStringLiteral("tipo_processo")).toString();
    l.codigo_fabrica = r.value(QStringLiteral("codigo_fabrica"));
    l.permite_selecionar_op = r.value(QStringLiteral("permite_selecionar_op"));
    l.utiliza_processo_producao = r.value(QStringLiteral("utiliza_processo_producao"));
    l.desativar_controle_pc_produz = r.value(QStringLiteral("desativar_controle_pc_produz"));
    l.id_layout_pre_etq_erro = r.value(QStringLiteral("id_layout_pre_etq_erro"));
    l.imprime_etiqueta_erro = r.value(QStringLiteral("imprime_etiqueta_erro")).toInt();
    l.timeout_pesagem = r.value(QStringLiteral("timeout_pesagem")).toInt();
    l.host_automatizacao = r.value(QStringLiteral("host_automatizacao")).toString();
    l.port_automatizacao = r.value(QStringLiteral("port_automatizacao")).toInt();
    return l;
}

ParametrosEmpresa ParametrosEmpresa::deRegistro(const QSqlRecord &r)
{
    ParametrosEmpresa p;
    // existe is false only for a record with no fields, which parametrosEmpresa returns when the
    // company has none. A row whose columns are all Null still counts as existing.
    p.existe = !r.isEmpty();
    p.codigo_empresa = r.value(QStringLiteral("codigo_empresa"));
    p.producao = r.value(QStringLiteral("producao"));
    p.reprocessamento = r.value(QStringLiteral("reprocessamento"));
    p.reclassificacao = r.value(QStringLiteral("reclassificacao"));
    p.hora_inicio_dia = r.value(QStringLiteral("hora_inicio_dia"));
    // A Null habilitado_ue reads as 0, so montarExecucao sets vHabilitado_UE to false.
    p.habilitado_ue = r.value(QStringLiteral("habilitado_ue")).toInt();
    p.id_tabela_pcp = r.value(QStringLiteral("id_tabela_pcp"));
    p.tara_carretilha = r.value(QStringLiteral("tara_carretilha"));
    p.tara_gancheira = r.value(QStringLiteral("tara_gancheira"));
    p.utiliza_controle_producao = r.value(QStringLiteral("utiliza_controle_producao"));
    p.informar_layout_reprocesso = r.value(QStringLiteral("informar_layout_reprocesso"));
    p.utiliza_retorno_materia_prima = r.value(QStringLiteral("utiliza_retorno_materia_prima"));
    p.formato_numero_caixa = r.value(QStringLiteral("formato_numero_caixa")).toString();
    p.imprime_empresa = r.value(QStringLiteral("imprime_empresa"));
    p.sif = r.value(QStringLiteral("sif"));
    p.hora_transacao = r.value(QStringLiteral("hora_transacao")).toString();
    return p;
}

ProcessoEstacao ProcessoEstacao::deRegistro(const QSqlRecord &r)
{
    ProcessoEstacao p;
    // With no process selected the record is empty and id_processo stays 0, the value that means
    // none.
    p.id_processo = r.value(QStringLiteral("id_processo")).toLongLong();
    p.descricao = r.value(QStringLiteral("descricao")).toString();
    p.codigo_almoxarifado = r.value(QStringLiteral("codigo_almoxarifado"));
    p.agrupar = r.value(QStringLiteral("agrupar")).toString();
    p.possui_processo_irmao = r.value(QStringLiteral("possui_processo_irmao")).toInt();
    return p;
}

} // namespace korva::station
