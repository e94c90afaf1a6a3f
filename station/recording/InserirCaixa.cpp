/*
 * Records one checked box in the database. InserirCaixa draws a lot-entry id from its sequence,
 * looks up the movement species and generates the box number, all before inserting the
 * korva_pcp.lote_entrada row that binds them. It then runs VerificaQuantidadeProduzida and writes
 * the automatic-production row. LoteEntradaGravado later checks whether a given lot-entry row
 * exists. The small helpers turn zeros and invalid dates into typed nulls for binding.
 */
#include "InserirCaixa.h"

#include "CommonRoutines.h"
#include "DadosCaixa.h"
#include "ExecucaoEstacao.h"
#include "NumeroCaixa.h"
#include "ProducaoAutomatica.h"
#include "Query.h"
#include "SaidaCiclo.h"
#include "SepararLeitura.h"
#include "VerificaQuantidadeProduzida.h"

namespace korva::station {

namespace {

QVariant nuloSeZero(double valor)
{
    // Zero binds as a typed null, so a missing standard weight or process id leaves the column
    // empty rather than 0.
    return valor == 0 ? QVariant(QMetaType(QMetaType::Double)) : QVariant(valor);
}

QVariant dataHora(const QVariant &valor)
{
    // Any value that does not convert to a valid date-time binds as a typed null instead of an
    // invalid date.
    const QDateTime data = db::Query::toDateTime(valor);
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDateTime));
}

QVariant soData(const QVariant &valor)
{
    const QDateTime data = db::Query::toDateTime(valor);
    // Only the day is kept: a value at 10:30 binds as 00:00 of the same day, and invalid input
    // binds null.
    return data.isValid() ? QVariant(data.date().startOfDay()) : QVariant(QMetaType(QMetaType::QDateTime));
}

qint64 proximoIdLoteEntrada()
{
    db::Query query;
    // A sequence value once drawn is not given back, so a box refused after this point leaves a
    // gap in the ids.
    query << "SELECT nextval('korva_pcp.sq_lote_entrada') AS id_lote_entrada FROM dual";
    query.exec();
    query.next();
    return query.value(QStringLiteral("id_lote_entrada")).toLongLong();
}

void Q_InsereLoteEntrada(const ExecucaoEstacao &execucao, const DadosCaixa &caixa)
{
    const DadosCaixa::Ordem &ordem = caixa.ordem;
    // Dereferenced without a check, so the order's product details must already be loaded.
    const DetalhesProduto &detalhes = *ordem.detalhes;
    db::Query query;
    // The trailing constants are estorno 0, segunda_via 0, producao 1 and liberado 0. Then come
    // usuario_creation from the server, and 0 for utiliza_processo_producao, peso_recipiente,
    // qtde_vara and tara_total_vara; data_etiqueta is the server's time.
    query << "INSERT INTO korva_pcp.lote_entrada"
          << "       (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,"
          << "        especie_movimento, data_validade, quantidade, tipo_embalagem, tara_total, reprocessamento,"
          << "        reimpressao, codigo_almoxarifado, tara_embalagem, tara_caixa, data_etiqueta, id_idioma,"
          << "        data_impressa, sexo, origem, nome_terminal, id_tabela_pcp, id_item_tabela_pcp,"
          << "        id_parametro_lote, id_linha_producao, codigo_sif, id_ordem_venda, data_abate, peso_padrao_real,"
          << "        id_processo, estorno, segunda_via, producao, liberado, usuario_criacao,"
          << "        utiliza_processo_producao, peso_recipiente, qtde_vara, tara_total_vara)"
          << "VALUES (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,"
          << "        :especie_movimento, :data_validade, :quantidade, :tipo_embalagem, :tara_total, :reprocessamento,"
          << "        :reimpressao, :codigo_almoxarifado, :tara_embalagem, :tara_caixa, sysdate(), :id_idioma,"
          << "        :data_impressa, :sexo, :origem, :nome_terminal, :id_tabela_pcp, :id_item_tabela_pcp,"
          << "        :id_parametro_lote, :id_linha_producao, :codigo_sif, :id_ordem_venda, :data_abate,"
          << "        :peso_padrao_real, :id_processo, 0, 0, 1, 0, usuario_banco(), 0, 0, 0, 0)";
    // The order's language is used, or the default language when it is 0. For example, idioma 0
    // with a default of 3 binds 3.
    const double idioma = ordem.idioma != 0 ? ordem.idioma : ordem.idioma_padrao;
    // tipo_movimento binds the company's production movement type directly, not the type
    // especieETipo may pick for the label. quantidade binds the pieces read, or 0 when they are
    // not a number.
    query.bind(QStringLiteral("id_lote_entrada"), qint64(caixa.gravacao.vIdLoteEntrada))
        .bind(QStringLiteral("numero_caixa"), caixa.gravacao.numeroCaixa)
        .bind(QStringLiteral("data_producao"), dataHora(ordem.data_producao))
        .bind(QStringLiteral("sequencial_produto"), caixa.leitura.FSequencialProduto.toLongLong())
        .bind(QStringLiteral("peso"), caixa.leitura.Peso_Gravar)
        .bind(QStringLiteral("tipo_movimento"), ordem.parametros.producao)
        .bind(QStringLiteral("especie_movimento"), caixa.gravacao.v_especieMovimento)
        .bind(QStringLiteral("data_validade"), dataHora(ordem.data_Validade))
        .bind(QStringLiteral("quantidade"), numeroDoCampo(caixa.leitura.FPecas).value_or(0))
        .bind(QStringLiteral("tipo_embalagem"), 1)
        .bind(QStringLiteral("tara_total"), ordem.p_tara)
        .bind(QStringLiteral("reprocessamento"), caixa.gravacao.reprocessa ? 1 : 0)
        .bind(QStringLiteral("reimpressao"), caixa.gravacao.reimpressao ? 1 : 0)
        .bind(QStringLiteral("codigo_almoxarifado"), ordem.codigo_almoxarifado)
        .bind(QStringLiteral("tara_embalagem"), ordem.tara_embalagem)
        .bind(QStringLiteral("tara_caixa"), ordem.peso_embalagem_externa)
        .bind(QStringLiteral("id_idioma"), qint64(idioma))
        .bind(QStringLiteral("data_impressa"), dataHora(ordem.data_impressa))
        .bind(QStringLiteral("sexo"), ordem.sexo)
        .bind(QStringLiteral("origem"), ordem.Origem)
        .bind(QStringLiteral("nome_terminal"), execucao.nomeEstacao)
        .bind(QStringLiteral("id_tabela_pcp"), detalhes.id_tabela_pcp)
        .bind(QStringLiteral("id_item_tabela_pcp"), detalhes.id_item_tabela_pcp)
        .bind(QStringLiteral("id_parametro_lote"), ordem.parametro_lote)
        .bind(QStringLiteral("id_linha_producao"), caixa.leitura.vLinhaProducao)
        .bind(QStringLiteral("codigo_sif"), caixa.leitura.codigoSIF)
        .bind(QStringLiteral("id_ordem_venda"), detalhes.id_ordem_venda)
        .bind(QStringLiteral("data_abate"), soData(ordem.data_abate))
        .bind(QStringLiteral("peso_padrao_real"), nuloSeZero(caixa.verificacao.vPesoPadraoReal))
        .bind(QStringLiteral("id_processo"), nuloSeZero(ordem.vIdProcesso))
        .exec();
}

} // namespace

ErroCaixa InserirCaixa(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida)
{
    DadosCaixa::Gravacao &gravacao = caixa.gravacao;
    // Stored on the box before any insert, because the lot-entry row, the automatic-production row
    // and LoteEntradaGravado's check all use this id.
    gravacao.vIdLoteEntrada = double(proximoIdLoteEntrada());
    // The species of the company's production movement type, bound as especie_movimento and kept
    // by the label for a plain production box.
    gravacao.v_especieMovimento
        = db::BuscaValor(QStringLiteral("KORVA_MAT.TIPO_MOVIMENTACAO"), QStringLiteral("CODIGO_ESPECIE"),
            QStringLiteral("CODIGO_TIPO_MOVIMENTACAO"), QString(), caixa.ordem.parametros.producao)
              .toString();

    saida.log(QStringLiteral("Gerando Numero Caixa"));
    // The number is generated for the reading's line, and only its text is kept.
    gravacao.numeroCaixa = labels::GerarNumeroCaixa(double(caixa.leitura.vLinhaProducao)).numero;
    saida.log(QStringLiteral("Gerado Numero Caixa:") + gravacao.numeroCaixa);
    // A box without number could be neither labelled nor found again: it is not recorded.
    if (gravacao.numeroCaixa.isEmpty())
        return Erros::ERROR_9999_com(QStringLiteral("Não foi possível gerar o número da caixa. Caixa não gravada."));

    // These three writes run in this order with no catch, so an exception from any of them leaves
    // InserirCaixa without a result.
    Q_InsereLoteEntrada(execucao, caixa);
    VerificaQuantidadeProduzida(caixa);
    // The automatic-production row carries this box's lot-entry id and the message "Gerado Lote
    // Entrada".
    GravarProducaoAutomatica(ProximoIdProducaoAutomatica(), linhaDeCaixaGravada(caixa));
    return {};
}

bool LoteEntradaGravado(qint64 idLoteEntrada)
{
    // The box and its "Gerado Lote Entrada" row are committed together: the box's own row answers for both.
    db::Query query;
    // The rows are counted rather than fetched: one or more matching rows reads as recorded, and
    // none gives false.
    query << "SELECT count(*) AS gravados FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id_lote_entrada";
    query.bind(QStringLiteral("id_lote_entrada"), idLoteEntrada).exec();
    query.next();
    return query.value(QStringLiteral("gravados")).toLongLong() > 0;
}

} // namespace korva::station
