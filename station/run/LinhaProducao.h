#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace korva::station {

// A production line as the station uses it: a row of the window's line list or the box's own line. Null
// columns read as 0 or empty, except where the station tells Null apart.
struct LinhaProducao
{
    qint64 id_linha_producao = 0;
    int codigo_empresa = 0;
    QString descricao;
    QString fornecedor_esteira_automat;
    QVariant codigo_almoxarifado_producao;
    int pre_etiqueta_id_tabela_pcp = 0;
    QString tipo_processo;
    QVariant codigo_fabrica;
    QVariant permite_selecionar_op;
    QVariant utiliza_processo_producao;
    QVariant desativar_controle_pc_produz;
    QVariant id_layout_pre_etq_erro;
    int imprime_etiqueta_erro = 0;
    // The weighing window in milliseconds.
    int timeout_pesagem = 0;
    QString host_automatizacao;
    int port_automatizacao = 0;

    // The pseudo-line "TODAS" of the window's list stands for every line of the user.
    bool todas() const { return descricao == QLatin1String("TODAS"); }

    static LinhaProducao deRegistro(const QSqlRecord &registro);
};

// The company's production parameters, with its box numbering and inspection service.
struct ParametrosEmpresa
{
    bool existe = false;
    QVariant codigo_empresa;
    QVariant producao;
    QVariant reprocessamento;
    QVariant reclassificacao;
    QVariant hora_inicio_dia;
    int habilitado_ue = 0;
    QVariant id_tabela_pcp;
    QVariant tara_carretilha;
    QVariant tara_gancheira;
    QVariant utiliza_controle_producao;
    QVariant informar_layout_reprocesso;
    QVariant utiliza_retorno_materia_prima;
    QString formato_numero_caixa;
    QVariant imprime_empresa;
    QVariant sif;
    // The server's time of day "HH:mm" when the parameters were read.
    QString hora_transacao;

    static ParametrosEmpresa deRegistro(const QSqlRecord &registro);
};

// The process selected in the window for the line (a row of its manual-weighing processes); id 0 when none.
struct ProcessoEstacao
{
    qint64 id_processo = 0;
    QString descricao;
    QVariant codigo_almoxarifado;
    // The group of sibling processes, and how many of the line's processes share it.
    QString agrupar;
    int possui_processo_irmao = 0;

    static ProcessoEstacao deRegistro(const QSqlRecord &registro);
};

} // namespace korva::station
