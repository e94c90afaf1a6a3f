#include "ResolverOrdem.h"

#include "BuscaOrdemProducao.h"
#include "DadosCaixa.h"
#include "ExecucaoEstacao.h"

namespace korva::station {

namespace {

// The origin written with the box: deboning is production; the other process types are their own origin.
QString origemDoProcesso(const QString &operacao)
{
    if (operacao == QLatin1String("D"))
        return QStringLiteral("P");
    for (const char *letra : { "E", "M", "I", "T" })
        if (operacao == QLatin1String(letra))
            return operacao;
    return {};
}

} // namespace

ErroCaixa ResolverOrdem(const ExecucaoEstacao &execucao, DadosCaixa &caixa)
{
    DadosCaixa::Ordem &ordem = caixa.ordem;
    ordem.Operacao = caixa.leitura.linha ? caixa.leitura.linha->tipo_processo : QString();
    ordem.v_origem = ordem.Operacao;
    ordem.Origem = origemDoProcesso(ordem.Operacao);
    caixa.gravacao.producao = false;
    caixa.gravacao.reprocessa = false;
    caixa.gravacao.reimpressao = false;

    if (const ErroCaixa erro = BuscaOrdemProducao(execucao, caixa); !erro.vazio())
        return erro;

    // The order's stock room is this box's order's, never the one of the box before.
    if (execucao.processo.codigo_almoxarifado.toInt() > 0)
        ordem.codigo_almoxarifado = execucao.processo.codigo_almoxarifado;
    else if (caixa.leitura.linha && !caixa.leitura.linha->codigo_almoxarifado_producao.isNull())
        ordem.codigo_almoxarifado = caixa.leitura.linha->codigo_almoxarifado_producao;
    else if (ordem.ordemProducao)
        ordem.codigo_almoxarifado = ordem.ordemProducao->codigo_almoxarifado;
    return {};
}

} // namespace korva::station
