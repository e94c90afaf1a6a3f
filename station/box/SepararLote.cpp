#include "SepararLote.h"

#include "CommonRoutines.h"
#include "DadosCaixa.h"
#include "Dialect.h"
#include "Query.h"
#include "SepararLeitura.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>

namespace korva::station {

namespace {

// Lock classes: one product's lots, and one day's lot numbers.
constexpr int TravaLotesProduto = 480801;
constexpr int TravaSequenciaDia = 480802;

// Weights compare to the gram, as the plant stores them, so that a sum of box weights meets a limit exactly.
double gramas(double kg)
{
    return std::round(kg * 1000) / 1000;
}

QVariant nulo(QMetaType::Type tipo)
{
    return QVariant(QMetaType(tipo));
}

// The settings of the slaughter destination of the order item's sales order (Q_DestinoOP).
struct DestinoOP
{
    int UTILIZA_SEPARACAO_LOTE = 0;
    double QTDE_MAXIMA_KG_LOTE = 0;
    double TEMPO_PARADA_LOTE = 0;
    int COLETA_PRIMEIRA_CAIXA_LOTE = 0;
    int COLETA_ULTIMA_CAIXA_LOTE = 0;
    int COLETA_ALEATORIA_CAIXA_LOTE = 0;
    int QTDE_CAIXA_COLETA_LOTE = 0;
    int UTILIZA_COLETA_LOTE = 0;
    int CONTROLE_LOTE_POR_OP = 0;
    qint64 ID_DESTINO_ABATE = 0;
    // The item's quantity in kilograms.
    double QUANTIDADE_PRODUZIR = 0;
    double PESO_LIQUIDO_PRODUTO = 0;
};

std::optional<DestinoOP> Q_DestinoOP(qint64 ordem, qint64 produto)
{
    db::Query query;
    query << "SELECT d.utiliza_separacao_lote, d.qtde_maxima_kg_lote, d.tempo_parada_lote,"
          << "       d.coleta_primeira_caixa_lote, d.coleta_ultima_caixa_lote, d.coleta_aleatoria_caixa_lote,"
          << "       d.qtde_caixa_coleta_lote, d.utiliza_coleta_lote, d.controle_lote_por_op, d.id_destino_abate,"
          << "       CASE WHEN i.tipo_unidade_medida = 'P' THEN i.quantidade"
          << "            ELSE i.quantidade * p.peso_liquido END AS quantidade_produzir,"
          << "       p.peso_liquido AS peso_liquido_produto"
          << "  FROM korva_pcp.tabela_pcp t"
          << "  JOIN korva_pcp.item_tabela_pcp i"
          << "    ON i.id_tabela_pcp = t.id_tabela_pcp AND i.sequencial_produto = :sequencial_produto"
          << "  JOIN korva_ven.produto p ON p.sequencial_produto = i.sequencial_produto"
          << "  JOIN korva_ven.ordem_venda ov ON ov.id_ordem_venda = COALESCE(t.id_ordem_venda, i.id_ordem_venda)"
          << "  JOIN korva_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate"
          << " WHERE t.id_tabela_pcp = :id_tabela_pcp"
          << " ORDER BY i.id_item_tabela_pcp";
    query.bind(QStringLiteral("id_tabela_pcp"), ordem).bind(QStringLiteral("sequencial_produto"), produto).exec();
    if (!query.next())
        return std::nullopt;
    DestinoOP d;
    d.UTILIZA_SEPARACAO_LOTE = query.value(QStringLiteral("utiliza_separacao_lote")).toInt();
    d.QTDE_MAXIMA_KG_LOTE = query.value(QStringLiteral("qtde_maxima_kg_lote")).toDouble();
    d.TEMPO_PARADA_LOTE = query.value(QStringLiteral("tempo_parada_lote")).toDouble();
    d.COLETA_PRIMEIRA_CAIXA_LOTE = query.value(QStringLiteral("coleta_primeira_caixa_lote")).toInt();
    d.COLETA_ULTIMA_CAIXA_LOTE = query.value(QStringLiteral("coleta_ultima_caixa_lote")).toInt();
    d.COLETA_ALEATORIA_CAIXA_LOTE = query.value(QStringLiteral("coleta_aleatoria_caixa_lote")).toInt();
    d.QTDE_CAIXA_COLETA_LOTE = query.value(QStringLiteral("qtde_caixa_coleta_lote")).toInt();
    d.UTILIZA_COLETA_LOTE = query.value(QStringLiteral("utiliza_coleta_lote")).toInt();
    d.CONTROLE_LOTE_POR_OP = query.value(QStringLiteral("controle_lote_por_op")).toInt();
    d.ID_DESTINO_ABATE = query.value(QStringLiteral("id_destino_abate")).toLongLong();
    d.QUANTIDADE_PRODUZIR = query.value(QStringLiteral("quantidade_produzir")).toDouble();
    d.PESO_LIQUIDO_PRODUTO = query.value(QStringLiteral("peso_liquido_produto")).toDouble();
    return d;
}

// Waits, until this box's transaction ends, for any other station holding the same lock.
void travar(int classe, qint64 chave)
{
    db::Query query;
    const QString sql = db::Dialect::transactionLockStatement(query.engine());
    if (sql.isEmpty())
        return;
    query << sql;
    query.bind(QStringLiteral("classe"), classe)
        .bind(QStringLiteral("chave"), int(chave % std::numeric_limits<int>::max()))
        .exec();
}

// The production day's bounds: a lot's date is compared by its day, whatever time it carries.
void bindDia(db::Query &query, const QDate &dia)
{
    query.bind(QStringLiteral("data_lote"), dia.startOfDay())
        .bind(QStringLiteral("dia_seguinte"), dia.addDays(1).startOfDay());
}

// The sample boxes a new lot of the destination expects.
int amostrasPorLote(const DestinoOP &destino)
{
    return destino.COLETA_PRIMEIRA_CAIXA_LOTE + destino.COLETA_ULTIMA_CAIXA_LOTE + destino.QTDE_CAIXA_COLETA_LOTE;
}

struct LoteSeparacao
{
    qint64 id = 0;
    double peso_limite_lote = 0;
    double peso_produzido = 0;
    int total_amostras = 0;
};

// Q_LoteSeparacao: with id 0 the product's lot of highest id for the production day, else that lot.
std::optional<LoteSeparacao> Q_LoteSeparacao(const QDate &dia, qint64 produto, qint64 id)
{
    db::Query query;
    query << "SELECT l.id_lote_separacao, l.peso_limite_lote, l.peso_produzido, l.total_amostras"
          << "  FROM korva_pcp.lote_separacao l";
    if (id == 0) {
        query << " WHERE l.data_lote >= :data_lote AND l.data_lote < :dia_seguinte"
              << "   AND l.sequencial_produto = :sequencial_produto"
              << " ORDER BY l.id_lote_separacao DESC";
        bindDia(query, dia);
        query.bind(QStringLiteral("sequencial_produto"), produto);
    } else {
        query << " WHERE l.id_lote_separacao = :id_lote_separacao";
        query.bind(QStringLiteral("id_lote_separacao"), id);
    }
    query.exec();
    if (!query.next())
        return std::nullopt;
    LoteSeparacao lote;
    lote.id = query.value(QStringLiteral("id_lote_separacao")).toLongLong();
    lote.peso_limite_lote = query.value(QStringLiteral("peso_limite_lote")).toDouble();
    lote.peso_produzido = query.value(QStringLiteral("peso_produzido")).toDouble();
    lote.total_amostras = query.value(QStringLiteral("total_amostras")).toInt();
    return lote;
}

// The order's pre-labels already in a lot (Q_PreEtiqueta) and the lot's samples (Q_PreEtiquetaQtdAmostra), leaving
// out the box's own. Another order's boxes in the lot are not this order's figures: an order with none there has
// no lot to continue.
struct PreEtiquetasLote
{
    double TOTAL_PESO_LIQUIDO = 0;
    int ULTIMA_SEQUENCIA = 0;
    double MEDIA_PESO_LIQUIDO = 0;
    // Creation of the order's newest pre-label in the lot; invalid when it has none there.
    QDateTime DATA_CRIACAO;
    int QTD_AMOSTRAS = 0;
};

PreEtiquetasLote Q_PreEtiqueta(qint64 lote, qint64 exceto, qint64 ordem)
{
    PreEtiquetasLote resultado;
    if (lote == 0)
        return resultado;
    db::Query query;
    query << "SELECT SUM(pe.peso_liquido) AS total_peso_liquido, MAX(pe.sequencia_etiqueta) AS ultima_sequencia,"
          << "       ROUND(AVG(pe.peso_liquido), 2) AS media_peso_liquido, MAX(pe.data_criacao) AS data_criacao,"
          << "       (SELECT COUNT(*) FROM korva_pcp.pre_etiqueta a"
          << "         WHERE a.id_lote_separacao = :id_lote_amostras AND a.amostra = 'S'"
          << "           AND a.id_pre_etiqueta <> :id_pre_etiqueta_amostras) AS qtd_amostras"
          << "  FROM korva_pcp.pre_etiqueta pe"
          << " WHERE pe.id_lote_separacao = :id_lote_separacao AND pe.id_pre_etiqueta <> :id_pre_etiqueta"
          << "   AND pe.id_tabela_pcp = :id_tabela_pcp";
    query.bind(QStringLiteral("id_lote_separacao"), lote)
        .bind(QStringLiteral("id_pre_etiqueta"), exceto)
        .bind(QStringLiteral("id_tabela_pcp"), ordem)
        .bind(QStringLiteral("id_lote_amostras"), lote)
        .bind(QStringLiteral("id_pre_etiqueta_amostras"), exceto)
        .exec();
    if (!query.next())
        return resultado;
    resultado.TOTAL_PESO_LIQUIDO = query.value(QStringLiteral("total_peso_liquido")).toDouble();
    resultado.ULTIMA_SEQUENCIA = query.value(QStringLiteral("ultima_sequencia")).toInt();
    resultado.MEDIA_PESO_LIQUIDO = query.value(QStringLiteral("media_peso_liquido")).toDouble();
    resultado.DATA_CRIACAO = query.dateTime(QStringLiteral("data_criacao"));
    resultado.QTD_AMOSTRAS = query.value(QStringLiteral("qtd_amostras")).toInt();
    return resultado;
}

// The box's pre-label as it stands: its lot when it was placed already, and its sample values.
struct PreEtiqueta
{
    qint64 id_lote_separacao = 0;
    double peso_liquido = 0;
    int sequencia_etiqueta = 0;
    QVariant amostra_automatica;
    QVariant data_separacao_amostra;
    QVariant user_separacao_amostra;
};

PreEtiqueta Q_PreEtiquetaDaCaixa(qint64 id)
{
    db::Query query;
    query << "SELECT pe.id_lote_separacao, pe.peso_liquido, pe.sequencia_etiqueta, pe.amostra_automatica,"
          << "       pe.data_separacao_amostra, pe.user_separacao_amostra"
          << "  FROM korva_pcp.pre_etiqueta pe"
          << " WHERE pe.id_pre_etiqueta = :id_pre_etiqueta";
    query.bind(QStringLiteral("id_pre_etiqueta"), id).exec();
    PreEtiqueta pre;
    if (!query.next())
        return pre;
    pre.id_lote_separacao = query.value(QStringLiteral("id_lote_separacao")).toLongLong();
    pre.peso_liquido = query.value(QStringLiteral("peso_liquido")).toDouble();
    pre.sequencia_etiqueta = query.value(QStringLiteral("sequencia_etiqueta")).toInt();
    if (pre.id_lote_separacao != 0) {
        pre.amostra_automatica = query.value(QStringLiteral("amostra_automatica"));
        pre.data_separacao_amostra = query.value(QStringLiteral("data_separacao_amostra"));
        pre.user_separacao_amostra = query.value(QStringLiteral("user_separacao_amostra"));
    }
    return pre;
}

struct OrdemAtiva
{
    qint64 id_tabela_pcp = 0;
    double peso_liquido = 0;
    double RESTANTE = 0;
};

// Q_BuscaOPAtiva: the line's orders of the day for the product and destination whose lots are not finished.
QList<OrdemAtiva> Q_BuscaOPAtiva(qint64 produto, qint64 linha, const DestinoOP &destino, const QDate &dia)
{
    db::Query query;
    query << "SELECT t.id_tabela_pcp,"
          << "       COALESCE((SELECT SUM(pe.peso_liquido) FROM korva_pcp.pre_etiqueta pe"
          << "                  WHERE pe.id_tabela_pcp = t.id_tabela_pcp"
          << "                    AND pe.id_lote_separacao IS NOT NULL), 0) AS peso_liquido"
          << "  FROM korva_pcp.tabela_pcp t"
          << " WHERE t.id_linha_producao = :id_linha_producao"
          << "   AND t.data_programacao >= :data_lote AND t.data_programacao < :dia_seguinte"
          << "   AND EXISTS (SELECT 1 FROM korva_pcp.item_tabela_pcp i"
          << "                 JOIN korva_ven.ordem_venda ov"
          << "                   ON ov.id_ordem_venda = COALESCE(t.id_ordem_venda, i.id_ordem_venda)"
          << "                WHERE i.id_tabela_pcp = t.id_tabela_pcp AND i.sequencial_produto = :sequencial_produto"
          << "                  AND ov.id_destino_abate = :id_destino_abate)"
          << "   AND NOT EXISTS (SELECT 1 FROM korva_pcp.pre_etiqueta u"
          << "                    WHERE u.id_tabela_pcp = t.id_tabela_pcp AND u.ultima_etiqueta_lote = 1)"
          << " ORDER BY t.id_tabela_pcp";
    bindDia(query, dia);
    query.bind(QStringLiteral("id_linha_producao"), linha)
        .bind(QStringLiteral("sequencial_produto"), produto)
        .bind(QStringLiteral("id_destino_abate"), destino.ID_DESTINO_ABATE)
        .exec();
    QList<OrdemAtiva> ordens;
    while (query.next()) {
        OrdemAtiva ordem;
        ordem.id_tabela_pcp = query.value(QStringLiteral("id_tabela_pcp")).toLongLong();
        ordem.peso_liquido = query.value(QStringLiteral("peso_liquido")).toDouble();
        ordem.RESTANTE = gramas(destino.QTDE_MAXIMA_KG_LOTE - ordem.peso_liquido);
        ordens.append(ordem);
    }
    return ordens;
}

// The order may take the box's weight, and no other started order of the destination waits to be finished.
ErroCaixa controleDaOrdem(const DadosCaixa &caixa, const DestinoOP &destino, qint64 ordem, bool haLote,
    double pesoDaOrdem, double media, const QDate &dia)
{
    const double peso = caixa.leitura.Peso_Gravar;
    if (haLote && gramas(pesoDaOrdem + peso) > gramas(destino.QUANTIDADE_PRODUZIR))
        return Erros::ERROR_0021;
    const QList<OrdemAtiva> ativas
        = Q_BuscaOPAtiva(caixa.leitura.FSequencialProduto.toLongLong(), caixa.leitura.vLinhaProducao, destino, dia);
    for (const OrdemAtiva &ativa : ativas)
        if (ativa.id_tabela_pcp == ordem && gramas(ativa.RESTANTE - peso) < 0)
            return Erros::ERROR_0021;
    for (const OrdemAtiva &ativa : ativas)
        if (gramas(ativa.RESTANTE - media) > 0 && ativa.peso_liquido > 0 && ativa.id_tabela_pcp != ordem)
            return Erros::ERROR_0022(QString::number(ativa.id_tabela_pcp), ativa.RESTANTE);
    return {};
}

// Opens the product's next lot of the day with the box's weight, closing the current one; its id.
qint64 abrirLote(const DadosCaixa &caixa, const DestinoOP &destino, const std::optional<LoteSeparacao> &atual,
    const QDate &dia, double pesoLimite)
{
    // Two stations opening lots the same day would both take the same next number.
    travar(TravaSequenciaDia, dia.toJulianDay());
    if (atual) {
        db::Query fechar;
        fechar << " UPDATE KORVA_PCP.LOTE_SEPARACAO SET SITUACAO = 'F'"
               << "  WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO ";
        fechar.bind(QStringLiteral("ID_LOTE_SEPARACAO"), atual->id).exec();
    }
    db::Query maior;
    maior << " select max(l.sequencia_lote) sequencia_lote from korva_pcp.lote_separacao l"
          << "  where l.data_lote >= :data_lote and l.data_lote < :dia_seguinte";
    bindDia(maior, dia);
    maior.exec();
    const int sequencia = maior.next() ? maior.value(0).toInt() : 0;

    const qint64 id = qint64(db::ProximoValorSequence(QStringLiteral("KORVA_PCP.SQ_LOTE_SEPARACAO")));
    db::Query inserir;
    inserir << "INSERT INTO korva_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote,"
            << "       sequencial_produto, sequencia_lote, peso_limite_lote, peso_produzido, total_amostras, situacao)"
            << "VALUES (:id_lote_separacao, :codigo_empresa, :data_lote, :sequencial_produto, :sequencia_lote,"
            << "        :peso_limite_lote, :peso_produzido, :total_amostras, 'A')";
    inserir.bind(QStringLiteral("id_lote_separacao"), id)
        .bind(QStringLiteral("codigo_empresa"), qint64(caixa.ordem.vEmpresa))
        .bind(QStringLiteral("data_lote"), dia.startOfDay())
        .bind(QStringLiteral("sequencial_produto"), caixa.leitura.FSequencialProduto.toLongLong())
        .bind(QStringLiteral("sequencia_lote"), sequencia + 1)
        .bind(QStringLiteral("peso_limite_lote"), pesoLimite)
        .bind(QStringLiteral("peso_produzido"), caixa.leitura.Peso_Gravar)
        .bind(QStringLiteral("total_amostras"), amostrasPorLote(destino))
        .exec();
    return id;
}

// Adds a weight to a lot in the statement itself, so that a box another station adds meanwhile is kept.
void somarAoLote(qint64 lote, double peso, const QVariant &situacao)
{
    db::Query query;
    query << " UPDATE KORVA_PCP.LOTE_SEPARACAO "
          << "    SET PESO_PRODUZIDO = PESO_PRODUZIDO + :PESO_PRODUZIDO"
          << "      , SITUACAO       = COALESCE(:SITUACAO, SITUACAO)"
          << "  WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO ";
    query.bind(QStringLiteral("PESO_PRODUZIDO"), peso)
        .bind(QStringLiteral("SITUACAO"), situacao)
        .bind(QStringLiteral("ID_LOTE_SEPARACAO"), lote)
        .exec();
}

void Q_AlteraPreEtiqueta(
    const DadosCaixa &caixa, qint64 id, qint64 ordem, const QDateTime &agora, const PreEtiqueta &pre)
{
    const DadosCaixa::Lote &lote = caixa.lote;
    db::Query query;
    query << "UPDATE korva_pcp.pre_etiqueta"
          << "   SET peso_liquido = :peso_liquido, tara = :tara, pecas = :pecas,"
          << "       id_lote_separacao = :id_lote_separacao, data_criacao = :data_criacao,"
          << "       sequencia_etiqueta = :sequencia_etiqueta, amostra = :amostra,"
          << "       amostra_automatica = :amostra_automatica, user_separacao_amostra = :user_separacao_amostra,"
          << "       data_separacao_amostra = :data_separacao_amostra, ultima_etiqueta_lote = :ultima_etiqueta_lote,"
          << "       id_tabela_pcp = :id_tabela_pcp"
          << " WHERE id_pre_etiqueta = :id_pre_etiqueta";
    query.bind(QStringLiteral("peso_liquido"), caixa.leitura.Peso_Gravar)
        .bind(QStringLiteral("tara"), caixa.ordem.p_tara)
        .bind(QStringLiteral("pecas"), numeroDoCampo(caixa.leitura.FPecas).value_or(0))
        .bind(QStringLiteral("id_lote_separacao"), lote.idLoteSeparacao)
        .bind(QStringLiteral("data_criacao"), agora)
        .bind(QStringLiteral("sequencia_etiqueta"), lote.sequenciaEtiqueta)
        .bind(QStringLiteral("ultima_etiqueta_lote"), lote.ultimaEtiquetaLote)
        .bind(QStringLiteral("id_tabela_pcp"), ordem)
        .bind(QStringLiteral("id_pre_etiqueta"), id);
    if (lote.amostra) {
        query.bind(QStringLiteral("amostra"), QStringLiteral("S"))
            .bind(QStringLiteral("amostra_automatica"), 1)
            .bind(QStringLiteral("data_separacao_amostra"), agora)
            .bind(QStringLiteral("user_separacao_amostra"), db::UsuarioAtual());
    } else {
        query.bind(QStringLiteral("amostra"), QStringLiteral("N"))
            .bind(QStringLiteral("amostra_automatica"), pre.amostra_automatica.isNull() ? 0 : pre.amostra_automatica)
            .bind(QStringLiteral("data_separacao_amostra"),
                pre.data_separacao_amostra.isNull() ? nulo(QMetaType::QDateTime) : pre.data_separacao_amostra)
            .bind(QStringLiteral("user_separacao_amostra"),
                pre.user_separacao_amostra.isNull() ? nulo(QMetaType::QString) : pre.user_separacao_amostra);
    }
    query.exec();
}

// Whether the placed box is a sample, by the first rule that applies: the lot's first box, the box that fills it,
// a lot (as last read, before this box) about to complete the order, a drawn position. A box none of these takes
// is no sample and is recorded.
ErroCaixa decidirAmostra(
    const DestinoOP &destino, DadosCaixa::Lote &lote, const AmostrasLote &amostras, double pesoLoteAntes)
{
    if (destino.UTILIZA_COLETA_LOTE != 1)
        return {};
    if (destino.COLETA_PRIMEIRA_CAIXA_LOTE == 1 && lote.sequenciaEtiqueta == 1)
        lote.amostra = true;
    else if (destino.COLETA_ULTIMA_CAIXA_LOTE == 1 && lote.loteCheio)
        lote.amostra = true;
    else if (gramas(pesoLoteAntes + lote.mediaPesoLiquido) >= gramas(destino.QUANTIDADE_PRODUZIR))
        lote.amostra = true;
    else if (destino.COLETA_ALEATORIA_CAIXA_LOTE == 1)
        lote.amostra = amostras.idLote == lote.idLoteSeparacao && amostras.posicoes.contains(lote.sequenciaEtiqueta);
    return lote.amostra ? Erros::ERROR_0020 : ErroCaixa();
}

} // namespace

Sorteio sorteioDoRelogio()
{
    auto gerador = std::make_shared<QRandomGenerator>(quint32(QDateTime::currentMSecsSinceEpoch()));
    return [gerador](int lo, int hi) { return gerador->bounded(lo, hi); };
}

QList<int> sortearPosicoes(
    int primeira, double pesoLimiteLote, double pesoLiquidoProduto, int amostras, const Sorteio &sorteio)
{
    QList<int> posicoes;
    // A product without net weight or a destination without sample boxes leaves nothing to draw.
    if (pesoLiquidoProduto <= 0 || amostras <= 0)
        return posicoes;
    const int caixasNoLote = int(pesoLimiteLote / pesoLiquidoProduto);
    const int intervalo = caixasNoLote / amostras;
    int lo = primeira + 1;
    int hi = lo + intervalo;
    for (int k = 0; k < amostras; ++k) {
        const int posicao = hi > lo ? sorteio(lo, hi) : lo;
        posicoes.append(posicao);
        lo = posicao + 2;
        hi = lo + intervalo;
    }
    return posicoes;
}

ErroCaixa SepararLote(const ExecucaoEstacao &, DadosCaixa &caixa, SaidaCiclo &, AmostrasLote &amostras)
{
    if (caixa.leitura.vAmostraColetada == QLatin1String("S") || !caixa.ordem.detalhes)
        return {};
    const qint64 ordem = caixa.ordem.detalhes->id_tabela_pcp.toLongLong();
    const qint64 produto = caixa.leitura.FSequencialProduto.toLongLong();
    const std::optional<DestinoOP> destinoOP = Q_DestinoOP(ordem, produto);
    if (!destinoOP || destinoOP->UTILIZA_SEPARACAO_LOTE != 1)
        return {};
    const DestinoOP &destino = *destinoOP;
    DadosCaixa::Lote &lote = caixa.lote;
    lote.separa = true;
    // Stations placing boxes of the same product take turns until their boxes are committed: each one reads the
    // lot the previous one left.
    travar(TravaLotesProduto, produto);

    const double peso = caixa.leitura.Peso_Gravar;
    const QDate dia = db::Query::toDateTime(caixa.ordem.data_producao).date();
    const qint64 idPreEtiqueta = inteiroDoCampo(caixa.leitura.FNumeroCaixa).value_or(0);
    const PreEtiqueta pre = Q_PreEtiquetaDaCaixa(idPreEtiqueta);
    // A pre-label placed already (a box refused for its sample and read again) keeps its lot and its place.
    std::optional<LoteSeparacao> atual;
    if (pre.id_lote_separacao != 0)
        atual = Q_LoteSeparacao(dia, produto, pre.id_lote_separacao);
    const bool colocada = atual.has_value();
    if (!colocada)
        atual = Q_LoteSeparacao(dia, produto, 0);
    const PreEtiquetasLote etiquetas = Q_PreEtiqueta(atual ? atual->id : 0, idPreEtiqueta, ordem);
    lote.mediaPesoLiquido = etiquetas.MEDIA_PESO_LIQUIDO;
    const double media = lote.mediaPesoLiquido;
    const double totalComCaixa = gramas(etiquetas.TOTAL_PESO_LIQUIDO + peso);
    // The server's time, once per box: the pause since the lot's newest box and the pre-label's creation.
    const QDateTime agora = db::DataServidor();

    // The lot's weight before this box, its limit, and the samples it has.
    double pesoLote = 0;
    double limite = atual ? atual->peso_limite_lote : 0;
    int totalAmostras = atual ? atual->total_amostras : 0;
    int qtdAmostras = etiquetas.QTD_AMOSTRAS;
    double totalLote = totalComCaixa;
    if (colocada) {
        lote.idLoteSeparacao = atual->id;
        lote.sequenciaEtiqueta = pre.sequencia_etiqueta;
        lote.loteCheio = gramas(totalComCaixa + media) > gramas(limite);
        pesoLote = gramas(atual->peso_produzido - pre.peso_liquido);
        // Its weight counts once: only a difference of this reading from the last is added.
        somarAoLote(lote.idLoteSeparacao, gramas(peso - pre.peso_liquido),
            lote.loteCheio ? QVariant(QStringLiteral("F")) : nulo(QMetaType::QString));
    } else {
        if (destino.CONTROLE_LOTE_POR_OP == 1) {
            const ErroCaixa erro
                = controleDaOrdem(caixa, destino, ordem, atual.has_value(), etiquetas.TOTAL_PESO_LIQUIDO, media, dia);
            if (!erro.vazio())
                return erro;
        }
        // Days since the order's newest box in the lot; a lot without one has waited forever, so that an order
        // with no box in the current lot opens its own.
        const double parado = etiquetas.DATA_CRIACAO.isValid()
            ? double(etiquetas.DATA_CRIACAO.msecsTo(agora)) / (24.0 * 3600 * 1000)
            : std::numeric_limits<double>::infinity();
        if (totalComCaixa >= gramas(limite) || parado > destino.TEMPO_PARADA_LOTE) {
            limite = destino.CONTROLE_LOTE_POR_OP == 1 ? destino.QUANTIDADE_PRODUZIR : destino.QTDE_MAXIMA_KG_LOTE;
            lote.idLoteSeparacao = abrirLote(caixa, destino, atual, dia, limite);
            lote.novoLote = true;
            lote.sequenciaEtiqueta = 1;
            totalAmostras = amostrasPorLote(destino);
            // The new lot's own figures: it holds this box only.
            pesoLote = gramas(peso);
            totalLote = gramas(peso);
            qtdAmostras = 0;
            lote.loteCheio = gramas(peso + media) > gramas(limite);
            amostras.idLote = lote.idLoteSeparacao;
            amostras.posicoes = sortearPosicoes(destino.COLETA_PRIMEIRA_CAIXA_LOTE, limite,
                destino.PESO_LIQUIDO_PRODUTO, destino.QTDE_CAIXA_COLETA_LOTE, amostras.sorteio);
        } else {
            lote.idLoteSeparacao = atual->id;
            lote.sequenciaEtiqueta = etiquetas.ULTIMA_SEQUENCIA + 1;
            lote.loteCheio = gramas(totalComCaixa + media) > gramas(limite);
            pesoLote = atual->peso_produzido;
            somarAoLote(lote.idLoteSeparacao, peso, lote.loteCheio ? QStringLiteral("F") : QStringLiteral("A"));
        }
    }

    const ErroCaixa erro = decidirAmostra(destino, lote, amostras, pesoLote);
    const double quantidade = gramas(destino.QUANTIDADE_PRODUZIR);
    const bool esperaAmostras = totalAmostras > qtdAmostras;
    lote.ultimaEtiquetaLote
        = esperaAmostras && gramas(pesoLote + media) < quantidade && totalLote <= gramas(limite) ? 0 : 1;

    Q_AlteraPreEtiqueta(caixa, idPreEtiqueta, ordem, agora, pre);
    lote.preEtiquetaGravada = true;
    return erro;
}

} // namespace korva::station
