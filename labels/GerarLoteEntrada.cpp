// Registration of a labelled box: its lot entry, the earlier lot a reprocessed box replaces, the internal labels
// printed before it and its automatic-production row.

#include "RegistroCaixa.h"

#include "CommonRoutines.h"
#include "MensagemEtiqueta.h"
#include "NumeroCaixa.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "Transacao.h"

namespace korva::labels {

namespace {

QVariant nulo(QMetaType::Type tipo = QMetaType::LongLong)
{
    return QVariant(QMetaType(tipo));
}

QVariant nuloSeZero(double valor)
{
    return valor == 0 ? nulo(QMetaType::Double) : QVariant(valor);
}

// A nullable id that the plant also writes as 0 for "none".
QVariant nuloSeVazioOuZero(const QVariant &valor)
{
    return valor.isNull() || !valor.isValid() || valor.toDouble() == 0 ? nulo() : valor;
}

QVariant ouNulo(const QVariant &valor)
{
    return valor.isNull() || !valor.isValid() ? nulo() : valor;
}

// The day of a date (the statement keeps no time of day); null stays null.
QVariant dia(const QVariant &valor)
{
    const QDateTime data = db::Query::toDateTime(valor);
    return data.isValid() ? QVariant(data.date().startOfDay()) : nulo(QMetaType::QDateTime);
}

QVariant numero(const QVariant &valor)
{
    return valor.isNull() || !valor.isValid() || valor.toString().trimmed().isEmpty() ? nulo()
                                                                                      : QVariant(valor.toDouble());
}

QVariant texto(const QString &valor)
{
    return valor.trimmed().isEmpty() ? nulo(QMetaType::QString) : QVariant(valor);
}

void inserirLoteEntrada(const TEtiqueta &e, const QString &alias)
{
    db::Query query(alias);
    query << "INSERT INTO korva_pcp.lote_entrada"
          << "       (id_lote_entrada, numero_caixa, data_producao, sequencial_produto, peso, tipo_movimento,"
          << "        especie_movimento, id_parametro_lote, data_validade, quantidade, tipo_embalagem, tara_total,"
          << "        reimpressao, producao, reprocessamento, tara_embalagem, tara_caixa, id_tabela_pcp, id_idioma,"
          << "        id_item_tabela_pcp, data_impressa, data_abate, id_lote_anterior, data_congelamento, sexo,"
          << "        codigo_sif, id_local_producao, id_linha_producao, id_ordem_venda, sequencial_pedido, id_pallet,"
          << "        nome_terminal, peso_padrao_real, id_processo, agruparprocesso, utiliza_processo_producao,"
          << "        qtde_vara, id_recipiente_industrial, tara_total_vara, peso_recipiente, id_recepcao_origem,"
          << "        id_rastreio_origem)"
          << "VALUES (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso, :tipo_movimento,"
          << "        :especie_movimento, :id_parametro_lote, :data_validade, :quantidade, :tipo_embalagem,"
          << "        :tara_total, :reimpressao, :producao, :reprocessamento, :tara_embalagem, :tara_caixa,"
          << "        :id_tabela_pcp, :id_idioma, :id_item_tabela_pcp, :data_impressa, :data_abate, :id_lote_anterior,"
          << "        :data_congelamento, :sexo, :codigo_sif, :id_local_producao, :id_linha_producao, :id_ordem_venda,"
          << "        :sequencial_pedido, :id_pallet, :nome_terminal, :peso_padrao_real, :id_processo,"
          << "        :agruparprocesso, :utiliza_processo_producao, :qtde_vara, :id_recipiente_industrial,"
          << "        :tara_total_vara, :peso_recipiente, :id_recepcao_origem, :id_rastreio_origem)";
    query.bind(QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado)
        .bind(QStringLiteral("numero_caixa"), e.numeroCaixa)
        .bind(QStringLiteral("data_producao"), dia(e.dataProducao))
        .bind(QStringLiteral("sequencial_produto"), qint64(e.sequencialProduto))
        .bind(QStringLiteral("peso"), double(e.pesoLiquido))
        .bind(QStringLiteral("tipo_movimento"), qint64(e.tipoMovimento))
        .bind(QStringLiteral("especie_movimento"), e.especieMovimento)
        .bind(QStringLiteral("id_parametro_lote"), qint64(e.idParametroLote))
        .bind(QStringLiteral("data_validade"), dia(e.dataValidade))
        .bind(QStringLiteral("quantidade"), e.qtdPC)
        .bind(QStringLiteral("tipo_embalagem"), numero(e.tipoEmbalagem))
        .bind(QStringLiteral("tara_total"), double(e.tara))
        .bind(QStringLiteral("reimpressao"), e.reimpressao)
        .bind(QStringLiteral("producao"), e.producao)
        .bind(QStringLiteral("reprocessamento"), e.reprocessamento)
        .bind(QStringLiteral("tara_embalagem"), double(e.taraEmbalagem))
        .bind(QStringLiteral("tara_caixa"), double(e.taraCaixa))
        .bind(QStringLiteral("id_tabela_pcp"), ouNulo(e.idTabelaPcp))
        .bind(QStringLiteral("id_idioma"), ouNulo(e.idIdioma))
        .bind(QStringLiteral("id_item_tabela_pcp"), ouNulo(e.idItemTabelaPcp))
        .bind(QStringLiteral("data_impressa"), dia(e.dataImpressa))
        .bind(QStringLiteral("data_abate"), dia(e.dataAbate))
        .bind(QStringLiteral("id_lote_anterior"), ouNulo(e.idLoteAnteriorRep))
        .bind(QStringLiteral("data_congelamento"), dia(e.dataCongelamento))
        .bind(QStringLiteral("sexo"), e.sexo.isNull() ? nulo(QMetaType::QString) : QVariant(e.sexo.toString()))
        .bind(QStringLiteral("codigo_sif"), texto(e.codigoSif))
        .bind(QStringLiteral("id_local_producao"), ouNulo(e.idLocalProducao))
        .bind(QStringLiteral("id_linha_producao"), qint64(e.idLinhaProducao))
        .bind(QStringLiteral("id_ordem_venda"), ouNulo(e.idOrdemVenda))
        .bind(QStringLiteral("sequencial_pedido"), ouNulo(e.sequencialPedido))
        .bind(QStringLiteral("id_pallet"), ouNulo(e.idPallet))
        .bind(QStringLiteral("nome_terminal"), e.nomeTerminal)
        .bind(QStringLiteral("peso_padrao_real"), nuloSeZero(e.pesoPadraoReal))
        .bind(QStringLiteral("id_processo"), nuloSeZero(e.idProcesso))
        .bind(QStringLiteral("agruparprocesso"), e.agruparProcesso)
        .bind(QStringLiteral("utiliza_processo_producao"), e.utilizaProcessoProducao ? 1 : 0)
        .bind(QStringLiteral("qtde_vara"), e.qtdeVara)
        .bind(QStringLiteral("id_recipiente_industrial"), nuloSeZero(e.idRecipienteIndustrial))
        .bind(QStringLiteral("tara_total_vara"), e.taraTotalVara)
        .bind(QStringLiteral("peso_recipiente"), e.pesoRecipiente)
        .bind(QStringLiteral("id_recepcao_origem"), nuloSeVazioOuZero(e.idRecepcaoOrigem))
        .bind(QStringLiteral("id_rastreio_origem"), nuloSeVazioOuZero(e.idRastreioOrigem))
        .exec();
}

// The earlier lot of a reprocessed box leaves stock: it is flagged and its exit enters the lot account.
// True when the lot exists (and so was changed).
bool reprocessarLoteAnterior(const QVariant &anterior, const QString &alias)
{
    db::Query lote(alias);
    lote << "SELECT l.id_lote_entrada, l.sequencial_produto,"
         << "       COALESCE(l.codigo_almoxarifado, m.codigo_almoxarifado) AS codigo_almoxarifado, l.numero_caixa,"
         << "       l.data_producao, l.peso, l.tipo_movimento, l.especie_movimento"
         << "  FROM korva_pcp.lote_entrada l"
         << "  LEFT JOIN korva_ven.produto p ON p.sequencial_produto = l.sequencial_produto"
         << "  LEFT JOIN korva_mat.material m ON m.id_material = p.id_material"
         << " WHERE l.id_lote_entrada = :id_lote_anterior";
    lote.bind(QStringLiteral("id_lote_anterior"), anterior).exec();
    if (!lote.next())
        return false;
    const QVariant id = lote.value(QStringLiteral("id_lote_entrada"));
    const QVariant produto = lote.value(QStringLiteral("sequencial_produto"));
    const QVariant almoxarifado = lote.value(QStringLiteral("codigo_almoxarifado"));
    const QVariant caixa = lote.value(QStringLiteral("numero_caixa"));
    const QDateTime producao = lote.dateTime(QStringLiteral("data_producao"));
    const QVariant peso = lote.value(QStringLiteral("peso"));
    const QVariant tipo = lote.value(QStringLiteral("tipo_movimento"));
    const QVariant especie = lote.value(QStringLiteral("especie_movimento"));
    lote.clear();

    db::Query cancelar(alias);
    cancelar << "UPDATE korva_pcp.lote_entrada SET reprocessamento = 1, cancelado = 1"
             << " WHERE id_lote_entrada = :id_lote_entrada";
    cancelar.bind(QStringLiteral("id_lote_entrada"), id).exec();

    db::Query conta(alias);
    conta << "SELECT pkg_conta_corrente_lote_incluir(:id_lote_entrada, NULL, NULL, NULL, NULL, NULL,"
          << "       :sequencial_produto, :codigo_almoxarifado, :numero_caixa, :data_producao, :peso,"
          << "       :id_lote_origem, :tipo_movimento, :especie_movimento, NULL, 'S', 0) AS ok FROM dual";
    conta.bind(QStringLiteral("id_lote_entrada"), id)
        .bind(QStringLiteral("sequencial_produto"), produto)
        .bind(QStringLiteral("codigo_almoxarifado"), almoxarifado)
        .bind(QStringLiteral("numero_caixa"), caixa)
        .bind(QStringLiteral("data_producao"), producao.isValid() ? QVariant(producao) : nulo(QMetaType::QDateTime))
        .bind(QStringLiteral("peso"), peso)
        .bind(QStringLiteral("id_lote_origem"), id)
        .bind(QStringLiteral("tipo_movimento"), tipo)
        .bind(QStringLiteral("especie_movimento"), especie)
        .exec();
    conta.clear();
    return true;
}

void vincularEtiquetasInternas(const TEtiqueta &e, const QString &alias)
{
    if (!e.Q_EtiquetaInterna)
        return;
    const QList<QSqlRecord> linhas = e.Q_EtiquetaInterna->linhas();
    for (const QSqlRecord &linha : linhas) {
        db::Query query(alias);
        query << "UPDATE korva_pcp.etiqueta_interna SET id_lote_entrada = :id_lote_entrada"
              << " WHERE id_etiqueta_interna = :id_etiqueta_interna";
        query.bind(QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado)
            .bind(QStringLiteral("id_etiqueta_interna"), linha.value(QStringLiteral("ID")))
            .exec();
    }
}

// A box whose registration failed was never kept, so no deletion leaves its trace: its reason is recorded here, as
// the server records a cancelled box's.
void registrarNaoImpressa(const TEtiqueta &e, const QVariant &caixa, const QString &motivo, const QString &alias)
{
    db::Query query(alias);
    query << "INSERT INTO korva_pcp.lote_entrada_nao_impressa"
          << "       (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao, peso, motivo,"
          << "        data_cancelamento, usuario)"
          << "VALUES (:id_lote_entrada, :numero_caixa, :sequencial_produto, :id_linha_producao, :peso, :motivo,"
          << "        sysdate(), usuario_banco())";
    query.bind(QStringLiteral("id_lote_entrada"), caixa)
        .bind(QStringLiteral("numero_caixa"), e.numeroCaixa)
        .bind(QStringLiteral("sequencial_produto"), qint64(e.sequencialProduto))
        .bind(QStringLiteral("id_linha_producao"), qint64(e.idLinhaProducao))
        .bind(QStringLiteral("peso"), double(e.pesoLiquido))
        .bindOutsideText(QStringLiteral("korva_pcp.lote_entrada_nao_impressa"), QStringLiteral("motivo"), motivo)
        .exec();
}

void gerarProducaoAutomatica(const TEtiqueta &e, const QString &alias)
{
    const qint64 id = qint64(db::ProximoValorSequence(QStringLiteral("KORVA_PCP.sq_producao_automatica"), alias));
    const QString tabela = QStringLiteral("korva_pcp.producao_automatica");
    db::Query query(alias);
    query << "INSERT INTO korva_pcp.producao_automatica"
          << "       (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,"
          << "        data_criacao, usuario_criacao, string_plc, mensagem_erro, id_tabela_pcp, origem_automatica)"
          << "VALUES (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada,"
          << "        :data_producao, sysdate(), usuario_banco(), :string_plc, :mensagem_erro, :id_tabela_pcp, 0)";
    query.bind(QStringLiteral("id_producao_automatica"), id)
        .bind(QStringLiteral("id_linha_producao"), qint64(e.idLinhaProducao))
        .bind(QStringLiteral("id_pre_etiqueta"), qint64(e.PreEtiquetaID))
        .bind(QStringLiteral("id_lote_entrada"), e.idLoteEntradaGerado)
        .bind(QStringLiteral("data_producao"), dia(e.dataProducao))
        // The reading comes from a pre-label: any length.
        .bindOutsideText(tabela, QStringLiteral("string_plc"), StringPlcEtiqueta(e))
        .bind(QStringLiteral("mensagem_erro"), QStringLiteral("Gerado Lote Entrada (Saída de Produção)"))
        .bind(QStringLiteral("id_tabela_pcp"), ouNulo(e.idTabelaPcp))
        .exec();
}

} // namespace

QString StringPlcEtiqueta(const TEtiqueta &e)
{
    // The weight in grams as the plant writes a number: up to 15 significant digits, no trailing zeros.
    return e.PreEtiquetasLeitura + QLatin1Char('%') + FormatarNumero(e.PreEtiquetaQtdePecas, QStringLiteral("00"))
        + QLatin1Char('%') + QString::number(double(e.pesoLiquido * 1000), 'g', 15) + QLatin1Char('g');
}

void GerarLoteEntrada(TGeraEtiquetaTesteira &job)
{
    if (!job.validouEtq)
        return;
    TEtiqueta &e = job.etiqueta;
    const QString alias = job.alias();
    // What an earlier label of the job registered is not this label's to cancel.
    e.idLoteEntradaGerado = QVariant();
    job.reprocessamentoGravado = false;
    QVariant caixa;
    bool reprocessado = false;
    try {
        // Taken before the unit of work, so that a SQLite plant (whose sequences are rows) does not give the id of a
        // box that failed, and whose reason is kept under it, to the next box.
        caixa = qint64(db::ProximoValorSequence(QStringLiteral("KORVA_PCP.sq_lote_entrada"), alias));
        // The box, the earlier lot it replaces, its internal labels and its production row are kept together or
        // not at all: a failure part-way leaves no box half registered for the cancellation to guess at.
        db::Transacao transacao(alias);
        e.idLoteEntradaGerado = caixa;
        inserirLoteEntrada(e, alias);
        if (e.reprocessamento == 1 && !e.idLoteAnteriorRep.isNull())
            reprocessado = reprocessarLoteAnterior(e.idLoteAnteriorRep, alias);
        vincularEtiquetasInternas(e, alias);
        if (e.geraProducaoAutomatica)
            gerarProducaoAutomatica(e, alias);
        transacao.commit();
    } catch (const std::exception &erro) {
        const QString mensagem = messageOf(erro);
        // Nothing was kept: there is no box to cancel, only its reason to leave.
        e.idLoteEntradaGerado = QVariant();
        job.relatar(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + mensagem, 12);
        if (!caixa.isNull()) {
            try {
                registrarNaoImpressa(e, caixa, QStringLiteral("05-") + mensagem, alias);
            } catch (const std::exception &falha) {
                qCWarning(lcLabels).noquote() << "reason of an unregistered box not kept:" << messageOf(falha);
            }
        }
        throw AbortoEtiqueta();
    }
    job.reprocessamentoGravado = reprocessado;
    if (e.Q_EtiquetaInterna)
        e.Q_EtiquetaInterna->reabrir();
}

} // namespace korva::labels
