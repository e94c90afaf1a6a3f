/*
 * Builds the label job of a box that is already recorded and runs it. EtiquetaCaixa maps the box's
 * reading, order, recording flags and the run's station data into a labels::TEtiqueta, with small
 * helpers deriving the tare, the validity, slaughter and freezing dates and the movement kind.
 * GravaCaixa creates the job, waits on it through AguardarEtiqueta and turns any failure into
 * ERROR_9992 on the box. EtiquetaCaixa writes species defaults into the DadosCaixa it is given, so
 * it is not read-only. arredondarTara rounds through NumeroDecimal's decimal text rather than with
 * binary arithmetic.
 */
#include "GravaCaixa.h"

#include "AguardarEtiqueta.h"
#include "BuscaLayout.h"
#include "CatalogoErros.h"
#include "CommonRoutines.h"
#include "DadosCaixa.h"
#include "Error.h"
#include "ExecucaoEstacao.h"
#include "MensagemEtiqueta.h"
#include "NumeroDecimal.h"
#include "Query.h"
#include "SaidaCiclo.h"
#include "SepararLeitura.h"
#include "TGeraEtiquetaTesteira.h"

namespace korva::station {

namespace {

// A typed null double, bound where a job field takes no value instead of a zero.
QVariant nulo()
{
    return QVariant(QMetaType(QMetaType::Double));
}

// A typed null date-time, for dates the label does not carry.
QVariant dataNula()
{
    return QVariant(QMetaType(QMetaType::QDateTime));
}

// A box of a re-labelling line or of a third party carries none of its item's own dates.
bool datasDoItem(const DadosCaixa::Ordem &ordem)
{
    // Operacao "RE" or Origem "T" gives false; any other pair, empty strings included, gives true.
    return ordem.Operacao != QLatin1String("RE") && ordem.Origem != QLatin1String("T");
}

double taraDaEtiqueta(const DadosCaixa::Ordem &ordem)
{
    // The label carries the packaging tare, without the trolley and hook that weighing takes off too.
    double t = arredondarTara(arredondarTara(ordem.p_tara) - arredondarTara(ordem.p_pesoCarretilha));
    // Each operand and each partial result is rounded to three decimals. For example, tare 2.5,
    // trolley 0.3, hook 0.1, aggregated packaging 0.05 and aggregated tare 0.2 give 2.2, then 2.1,
    // then 2.05, then 2.25.
    t = arredondarTara(t - arredondarTara(ordem.p_pesoGancheira));
    t = arredondarTara(t - arredondarTara(ordem.peso_embalagem_agregado));
    // The aggregated tare is rounded, but the final sum is not rounded again.
    return t + arredondarTara(ordem.taraAgregada);
}

// Sources are tried in order. A re-labelling or third-party box counts the item's validity days
// from the printed date. Otherwise the item's fixed validity date wins, then its positive day
// count, then the product table's DIAS_VALIDADE for the product code.
QDateTime dataValidade(const DadosCaixa &caixa)
{
    const DadosCaixa::Ordem &ordem = caixa.ordem;
    // Dereferenced without a check: EtiquetaCaixa throws on missing details before it calls this.
    const DetalhesProduto &detalhes = *ordem.detalhes;
    if (!datasDoItem(ordem))
        return ordem.p_data.addDays(detalhes.dias_validade);
    if (!detalhes.data_validade.isNull())
        return db::Query::toDateTime(detalhes.data_validade);
    if (detalhes.dias_validade > 0)
        return ordem.p_data.addDays(detalhes.dias_validade);
    // A null or non-numeric lookup reads as 0 days, so the validity falls on the printed date
    // itself.
    const QVariant dias = db::BuscaValor(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
        QStringLiteral("CODIGO_PRODUTO"), QString(), detalhes.codigo_produto);
    return ordem.p_data.addDays(dias.toInt());
}

// The item's own slaughter date is used only for an own-item box when that date is set and the
// reprocessing print flag is off. With the flag on, the order's slaughter date is used whatever
// the origin. Otherwise the date is null.
QVariant dataAbate(const DadosCaixa::Ordem &ordem)
{
    const DetalhesProduto &detalhes = *ordem.detalhes;
    if (datasDoItem(ordem) && !detalhes.data_abate.isNull() && !ordem.v_imprime_data_abate_reprocesso)
        return db::Query::toDateTime(detalhes.data_abate);
    if (ordem.v_imprime_data_abate_reprocesso)
        return db::Query::toDateTime(ordem.data_abate);
    return dataNula();
}

QVariant dataCongelamento(const DadosCaixa::Ordem &ordem)
{
    // Days that are zero, negative or not a number give no freezing date.
    const int dias = ordem.detalhes->dias_congelamento.toInt();
    if (datasDoItem(ordem) && dias > 0)
        return ordem.p_data.addDays(dias);
    return dataNula();
}

// The movement kind: a reprocessed or reclassified box takes its species and, when the box's company names one,
// its movement type.
void especieETipo(DadosCaixa &caixa, labels::TEtiqueta &etq)
{
    const ParametrosEmpresa &parametros = caixa.ordem.parametros;
    DadosCaixa::Gravacao &gravacao = caixa.gravacao;
    // These defaults are written into the box's recording data, not only into the job, so the
    // caller sees them after the call.
    if (gravacao.v_especieReprocessamento.isEmpty())
        gravacao.v_especieReprocessamento = QStringLiteral("REP");
    if (gravacao.v_especieReclassificacao.isEmpty())
        gravacao.v_especieReclassificacao = QStringLiteral("RCL");
    const QString operacaoLote = caixa.ordem.operacao_lote.toString();
    etq.tipoMovimento = caixa.ordem.tipo_movimento.toDouble();
    // Reprocessing is tested before reclassification. A box flagged for both, or whose lot
    // operation is "RP", takes the reprocessing species. The order's movement type stands unless
    // the company's parameter for that case is non-null.
    if (gravacao.reprocessa || operacaoLote == QLatin1String("RP")) {
        etq.especieMovimento = gravacao.v_especieReprocessamento;
        if (!parametros.reprocessamento.isNull())
            etq.tipoMovimento = parametros.reprocessamento.toDouble();
    } else if (gravacao.reclassifica || operacaoLote == QLatin1String("RC")) {
        etq.especieMovimento = gravacao.v_especieReclassificacao;
        if (!parametros.reclassificacao.isNull())
            etq.tipoMovimento = parametros.reclassificacao.toDouble();
    } else {
        // A plain box takes the species InserirCaixa looked up for the company's production
        // movement type.
        etq.especieMovimento = gravacao.v_especieMovimento;
    }
}

} // namespace

double arredondarTara(double valor)
{
    // Rounding works on the decimal form, then the value is parsed back from the text "sign,
    // integer part, '.', three fraction digits". An empty integer part is written as 0 so the text
    // still parses.
    const labels::NumeroDecimal numero = labels::NumeroDecimal::deDouble(valor).arredondado(3);
    const QByteArray inteira = numero.parteInteira();
    const QByteArray texto = (numero.negativo() ? QByteArray("-") : QByteArray())
        + (inteira.isEmpty() ? QByteArray("0") : inteira) + '.' + numero.parteFracionaria(3);
    return texto.toDouble();
}

labels::TEtiqueta EtiquetaCaixa(
    const ExecucaoEstacao &execucao, DadosCaixa &caixa, int quantidade, const QString &numeroCaixa)
{
    const DadosCaixa::Leitura &leitura = caixa.leitura;
    const DadosCaixa::Ordem &ordem = caixa.ordem;
    const DadosCaixa::Gravacao &gravacao = caixa.gravacao;
    // Checked first because the date helpers and the detail fields below all dereference
    // ordem.detalhes.
    if (!ordem.detalhes)
        throw Error(QStringLiteral("A caixa gravada não tem os detalhes do produto para a etiqueta."));
    const DetalhesProduto &detalhes = *ordem.detalhes;

    labels::TEtiqueta etq;
    etq.geraLoteEntrada = false;
    etq.validaTesteira = false;
    etq.imprimeTesteira = true;
    etq.qtdEtiquetas = quantidade;
    etq.numeroCaixa = numeroCaixa;
    etq.usaSpoolImpressora = false;
    etq.atualizaPrateleira = false;
    etq.imprimeCodigoFabricaCodBar = ordem.parametros.imprime_empresa.toInt() == 1;
    // Without a line record the factory code is empty.
    etq.codigoFabricaCodBar = leitura.linha ? leitura.linha->codigo_fabrica.toString() : QString();
    etq.codigoCliente = nulo();
    etq.codigoProdutoSimilar = nulo();
    etq.sequencialProdutoSimilar = nulo();
    etq.dataProducao = db::Query::toDateTime(ordem.data_producao);
    etq.dataImpressa = ordem.p_data;
    etq.OrdemProducaoGenerica = ordem.generica == 0;
    etq.utilizaRendimento = execucao.utiliza_rendimento.toInt() == 1;
    etq.origemProcessoLinha = ordem.v_origem;
    etq.operacaoProcessoTela = ordem.Operacao;
    // A lot number that does not read as a number gives 0.
    etq.numeroLote = numeroDoCampo(ordem.numero_lote.toString()).value_or(0);
    etq.validaPeso = false;
    etq.pesoLiquido = leitura.Peso_Gravar;
    etq.pesoPadraoReal = caixa.verificacao.vPesoPadraoReal;
    // The gross weight adds only the aggregated tare to the net weight recorded.
    etq.pesoBruto = leitura.Peso_Gravar + ordem.taraAgregada;
    etq.qtdPcMinima = int(detalhes.qtd_minima_pecas);
    etq.qtdPcMaxima = int(detalhes.qtd_maxima_pecas);
    etq.unidadeMedidaProduto = detalhes.tipo_unidade_medida;
    etq.idIdioma = ordem.idioma_padrao;
    // Runs up to two layout queries on the caller's connection.
    etq.idLayoutImpressao = BuscaLayout(caixa);
    etq.portaImpressora = execucao.portaImpressora;
    etq.validaPesoMinimoMaximo = false;
    etq.validaQtdMinima = false;
    etq.validaQtdMaxima = false;
    etq.pesoMinimo = ordem.peso_minimo;
    etq.pesoMaximo = ordem.peso_maximo;
    etq.codigoSif = QString::number(leitura.codigoSIF);
    etq.idParametroLote = ordem.parametro_lote.toDouble();
    etq.tipoEmbalagem = 1;
    // Sets both movement fields on the job and may write species defaults into caixa.gravacao,
    // which is why caixa is taken non-const.
    especieETipo(caixa, etq);
    etq.validaTara = false;
    // The job gets the packaging tare derived above, while the order's own packaging and outer-box
    // tares go into separate fields.
    etq.tara = taraDaEtiqueta(ordem);
    etq.taraEmbalagem = ordem.tara_embalagem;
    etq.taraCaixa = ordem.peso_embalagem_externa;
    etq.idLinhaProducao = leitura.vLinhaProducao;
    etq.producao = gravacao.producao ? 1 : 0;
    etq.reimpressao = gravacao.reimpressao ? 1 : 0;
    etq.reprocessamento = gravacao.reprocessa ? 1 : 0;
    etq.reclassificacao = gravacao.reclassifica ? 1 : 0;
    // The previous lot id travels only with a reprocessed box; any other box gets a typed null.
    etq.idLoteAnteriorRep = gravacao.reprocessa ? gravacao.id_lote_anterior : nulo();
    etq.dataValidade = dataValidade(caixa);
    etq.dataAbate = dataAbate(ordem);
    etq.dataCongelamento = dataCongelamento(ordem);
    // Like the item's dates, sex becomes a null string for re-labelling and third-party boxes.
    etq.sexo = datasDoItem(ordem) ? detalhes.sexo : QVariant(QMetaType(QMetaType::QString));
    etq.idOrdemVenda = detalhes.id_ordem_venda;
    etq.idTabelaPcp = detalhes.id_tabela_pcp;
    etq.idItemTabelaPcp = detalhes.id_item_tabela_pcp;
    etq.idLocalProducao = nulo();
    etq.sequencialProduto = double(detalhes.sequencial_produto);
    etq.codigoProduto = detalhes.codigo_produto;
    // The pieces read with the box.
    etq.qtdPC = int(numeroDoCampo(leitura.FPecas).value_or(0));
    etq.validaPcPrdRastreabilidade = ordem.utilizaControlePC;
    etq.nomeTerminal = execucao.nomeEstacao;
    etq.idProcesso = double(execucao.processo.id_processo);
    etq.agruparProcesso = execucao.processo.agrupar;
    // Production-process mode turns on only when there is more than one sibling process.
    etq.utilizaProcessoProducao = execucao.processo.possui_processo_irmao > 1;
    // The job gets no database name; the error label sets "data_base" instead.
    etq.dataBaseName.clear();
    return etq;
}

void GravaCaixa(
    const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida, int quantidade, const QString &numeroCaixa)
{
    // A blank product code skips the label entirely and leaves caixa.vERRO as it was.
    if (caixa.leitura.FCodigoProduto.trimmed().isEmpty())
        return;
    QString falha;
    // The box is committed: whatever keeps its label from printing, the database gone included, is the label's
    // failure and gives the box's error row, not a second recording.
    try {
        const labels::TEtiqueta etq = EtiquetaCaixa(execucao, caixa, quantidade, numeroCaixa);
        saida.log(QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"));
        // CriarEtq hands back a completion handle, and the label's outcome is known only once
        // AguardarEtiqueta reports on it.
        const auto conclusao = labels::TGeraEtiquetaTesteira::CriarEtq(etq);
        saida.log(QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)"));
        falha = AguardarEtiqueta(*conclusao);
    } catch (const std::exception &e) {
        // A thrown error becomes the same kind of failure reason as an unprinted label, so both
        // end in ERROR_9992.
        falha = messageOf(e);
    }
    if (falha.isEmpty())
        return;
    // A job that ran has told the operator why; the cycle's error path records the box's one error row.
    qCWarning(lcLabels).noquote() << "label of box" << numeroCaixa << "not printed:" << falha;
    // Only the box's error is set here; its recorded rows are left in place.
    caixa.vERRO = Erros::ERROR_9992;
}

} // namespace korva::station
