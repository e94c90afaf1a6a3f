/*
 * Turns the window's current state into one run's fixed values on the GUI thread: each shared
 * field of the context is read once under its own lock and copied into plain structs, which the
 * reading thread then reads without locking.
 */
#include "ExecucaoEstacao.h"

#include "CommonRoutines.h"
#include "ContextoEstacao.h"

namespace korva::station {

ExecucaoEstacao montarExecucao(const ContextoEstacao &contexto)
{
    ExecucaoEstacao execucao;
    execucao.linha = LinhaProducao::deRegistro(contexto.linhaAtual.ler());
    execucao.vEsteira = execucao.linha.fornecedor_esteira_automat;
    execucao.vImprimiEtiquetaErro = execucao.linha.imprime_etiqueta_erro;
    execucao.nomeEstacao = contexto.nomeEstacao.ler();
    execucao.portaImpressora
        = contexto.parametrosProducao.ler().value(QStringLiteral("porta_impressora_1")).toString().trimmed();
    execucao.parametros = ParametrosEmpresa::deRegistro(contexto.parametros.ler());
    execucao.processo = ProcessoEstacao::deRegistro(contexto.processoAtual.ler());
    execucao.vHabilitado_UE = execucao.parametros.habilitado_ue == 1;
    const QVariant rendimento = db::ValorConfiguracao(QStringLiteral("utiliza_rendimento"));
    // A Null configuration value becomes the integer 0; any other value is kept as read.
    execucao.utiliza_rendimento = rendimento.isNull() ? QVariant(0) : rendimento;
    return execucao;
}

} // namespace korva::station
