#include "SelecionaOrdemProducao.h"

#include "CommonRoutines.h"
#include "ConsultasOrdem.h"
#include "DadosCaixa.h"
#include "DefineDatas.h"
#include "ExecucaoEstacao.h"

namespace korva::station {

namespace {

// The IN-list the order query reads its candidates from.
constexpr int chaveOrdens = 9;

void adotarCandidata(DadosCaixa::Ordem &ordem, const OrdemCandidata &candidata)
{
    ordem.generica = candidata.generica;
    ordem.vIdTabelaPcP = double(candidata.id_tabela_pcp);
    ordem.data_etiqueta_informada_op = !candidata.data_etiqueta.isNull();
}

bool temOrdem(const QList<OrdemCandidata> &candidatas)
{
    return !candidatas.isEmpty() && candidatas.first().id_tabela_pcp != 0;
}

// The candidates' orders as the IN-list of this box, read once and emptied again: the list lives only inside the
// box's transaction, so that stations sharing the server never read each other's.
QList<OrdemProducao> ordensDaLista(const QList<OrdemCandidata> &candidatas, const DadosCaixa &caixa)
{
    db::LimparClausulaIn(chaveOrdens);
    for (const OrdemCandidata &candidata : candidatas)
        db::InserirClausulaIn(chaveOrdens, double(candidata.id_tabela_pcp));
    const bool todosItens = caixa.leitura.linha && caixa.leitura.linha->permite_selecionar_op.toInt() == 1;
    const QList<OrdemProducao> ordens
        = Consultas::Q_OrdemProducao(caixa.leitura.FCodigoProduto, caixa.leitura.vLinhaProducao, todosItens);
    db::LimparClausulaIn(chaveOrdens);
    return ordens;
}

} // namespace

std::optional<OrdemCandidata> BuscaOrdemPrioridade(const ExecucaoEstacao &execucao, DadosCaixa &caixa)
{
    const QList<OrdemCandidata> prioridade = Consultas::Q_Prioridade_OP(
        caixa.leitura.FCodigoProduto.trimmed(), caixa.leitura.vLinhaProducao, execucao.processo.id_processo);
    if (!temOrdem(prioridade))
        return std::nullopt;
    adotarCandidata(caixa.ordem, prioridade.first());
    return prioridade.first();
}

ErroCaixa SelecionaOrdemProducao(const ExecucaoEstacao &execucao, DadosCaixa &caixa)
{
    DadosCaixa::Ordem &ordem = caixa.ordem;
    const QString &codigo = caixa.leitura.FCodigoProduto;
    const qint64 linha = caixa.leitura.vLinhaProducao;
    const qint64 processo = execucao.processo.id_processo;
    ordem.vIdTabelaPcP = -1;
    // Nothing in the plant enables printing the slaughter date of a reprocessed box, so it stays off.
    ordem.v_imprime_data_abate_reprocesso = false;

    QList<OrdemCandidata> candidatas;
    // A re-labelling line searches no order: its box gets none rather than the one of an earlier box.
    if (ordem.Operacao != QLatin1String("RE")) {
        // The pseudo-line "TODAS" belongs to no company: the box's own company has the default order.
        const QVariant empresa
            = execucao.linha.todas() ? QVariant(ordem.vEmpresa) : QVariant(execucao.linha.codigo_empresa);
        const QDate dia = diaProducao(ordem.parametros.hora_inicio_dia, ordem.agora);
        const QList<OrdemCandidata> padrao = Consultas::Q_OrdemProducaoDefault(codigo, linha, empresa, dia, processo);
        const QString tipoProcesso = caixa.leitura.linha ? caixa.leitura.linha->tipo_processo : QString();
        if (temOrdem(padrao) && tipoProcesso != QLatin1String("I")) {
            adotarCandidata(ordem, padrao.first());
            candidatas = padrao;
        } else {
            candidatas = Consultas::Q_Prioridade_OP(codigo, linha, processo);
            if (temOrdem(candidatas))
                adotarCandidata(ordem, candidatas.first());
            else
                BuscaOrdemPrioridade(execucao, caixa);
        }
    }

    const QList<OrdemProducao> ordens = ordensDaLista(candidatas, caixa);
    if (ordens.isEmpty() || ordens.first().id_tabela_pcp == 0)
        return Erros::ERROR_0006;
    ordem.ordemProducao = ordens.first();
    return {};
}

} // namespace korva::station
