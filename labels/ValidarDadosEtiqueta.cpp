#include "ValidarDadosEtiqueta.h"

#include "CommonRoutines.h"
#include "ConsultarRastreioOrigem.h"
#include "Error.h"
#include "LayoutEtiqueta.h"
#include "ParametrosGs1.h"
#include "ParametrosSql.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "TParametrosEtiqueta.h"
#include "ValidarEtiqueta.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace korva::labels {

QString numeroMensagem(double valor)
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(valor, 'f', QLocale::FloatingPointShortest);
}

QString numeroMensagem(double valor, int casas, bool agrupar)
{
    QLocale local;
    if (!agrupar)
        local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(valor, 'f', casas);
}

QString dataMensagem(const QDateTime &data)
{
    return data.isValid() ? data.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

namespace {

const QChar CR(13);

// An id of the job as the key columns take it (the job holds them as doubles).
QVariant chave(const QVariant &valor)
{
    return valor.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(qint64(std::llround(valor.toDouble())));
}

// Runs a check whose database errors count as "passes": nullopt then.
template <typename F> auto semErroBanco(F &&consulta) -> std::optional<decltype(consulta())>
{
    try {
        return consulta();
    } catch (const DatabaseError &) {
        return std::nullopt;
    }
}

class Validacao
{
public:
    explicit Validacao(TGeraEtiquetaTesteira &job)
        : m_job(job)
        , m_etq(job.etiqueta)
    { }

    void executar()
    {
        m_agora = db::DataServidor(m_job.alias());
        const bool origemT = m_etq.origemProcessoLinha == QLatin1String("T");
        const bool origemD = m_etq.origemProcessoLinha == QLatin1String("D");
        const bool retorno = m_etq.etiquetaRetornoMateriaPrima;
        if (valida() && m_etq.validaPcPrdRastreabilidade)
            saldoPecas();
        if (valida() && origemT)
            codigoFabrica();
        else if (valida() && m_etq.operacaoProcessoTela != QLatin1String("RE")
            && m_etq.operacaoProcessoTela != QLatin1String("RP"))
            regrasOrdem();
        if (valida() && m_etq.validarDataValidade)
            horizonteEstoque();
        if (valida() && (!m_etq.dataValidade.isValid() || m_etq.dataValidade < m_agora))
            falhar(
                QStringLiteral("Data de Validade(") + dataMensagem(m_etq.dataValidade) + QStringLiteral(") inválida!!"),
                20);
        if (valida() && m_etq.utilizaRendimento && origemD && m_etq.operacaoProcessoTela != QLatin1String("RE"))
            ordemIniciada();
        if (valida() && m_etq.utilizaRendimento && origemD && m_etq.producao == 1)
            parametroRendimento();
        if (valida() && !m_etq.idRastreioOrigem.isNull())
            saldoRecepcao();
        if (valida() && retorno)
            ordemIniciada();
        if (valida() && m_etq.imprimeTesteira)
            codigosGs1();
        if (retorno)
            saldoRetorno();
    }

private:
    bool valida() const { return m_job.validouEtq; }

    void falhar(const QString &mensagem, int fonte)
    {
        m_job.validouEtq = false;
        m_job.relatar(mensagem, fonte);
    }

    void saldoPecas()
    {
        double restante = 0;
        try {
            restante = QUANTIDADE_PC_RESTANTE(
                m_etq.codigoProduto, m_etq.idItemTabelaPcp, PesagensDesossa::Todas, m_job.alias());
        } catch (const DatabaseError &) {
            m_job.validouEtq = false;
            return;
        }
        const auto mensagem = [&](int quantidade) {
            return QStringLiteral("Rastreabilidade Ativada para esta OP!") + CR + CR
                + QStringLiteral("Quantidade de Peças informada (") + numeroMensagem(quantidade)
                + QStringLiteral(") ultrapassou a quantidade restante possível(") + numeroMensagem(restante)
                + QStringLiteral(") em Relação a Matéria Prima que Entrou na Produção!");
        };
        if (m_etq.etiquetaRetornoMateriaPrima && restante < m_etq.qtdEtiquetas)
            falhar(mensagem(m_etq.qtdEtiquetas), 18);
        else if (restante < m_etq.qtdPC)
            falhar(mensagem(m_etq.qtdPC), 18);
    }

    // The GS1-128 codes the job's template layouts ask for, built as the label will build them: a box GS1 cannot
    // carry is refused before it is registered. Anything else wrong with a layout is the print's to report.
    void codigosGs1()
    {
        for (const double id : { m_etq.idLayoutImpressao, m_etq.idLayoutImpressaoSecundaria }) {
            if (qint64(id) <= 0)
                continue;
            const std::optional<CabecalhoLayout> layout
                = semErroBanco([&] { return LerCabecalhoLayout(id, m_job.alias()); }).value_or(std::nullopt);
            if (!layout || !layout->novoLayout)
                continue;
            QStringList gs1;
            for (const QString &nome : ParametrosDeclarados(layout->sql)) {
                if (PedidoGs1DoNome(nome))
                    gs1.append(nome);
            }
            if (gs1.isEmpty())
                continue;
            try {
                ParametrosModelo(m_etq, { 0, m_job.alias() }, gs1);
            } catch (const ErroGs1 &erro) {
                falhar(erro.message(), 20);
                return;
            } catch (const DatabaseError &) { }
        }
    }

    void codigoFabrica()
    {
        if (m_etq.imprimeCodigoFabricaCodBar && m_etq.codigoFabricaCodBar.isEmpty())
            falhar(QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção! "
                                  "Linha código => ")
                    + numeroMensagem(double(m_etq.idLinhaProducao)),
                20);
    }

    bool encontrado(const QString &tabela, const QString &campo, const QVariant &chave) const
    {
        return semErroBanco([&] {
            return !db::BuscaValor(tabela, campo, campo, {}, chave, m_job.alias()).isNull();
        }).value_or(false);
    }

    void regrasOrdem()
    {
        const bool ordem
            = encontrado(QStringLiteral("KORVA_PCP.TABELA_PCP"), QStringLiteral("ID_TABELA_PCP"), m_etq.idTabelaPcp);
        const bool lote
            = encontrado(QStringLiteral("KORVA_PCP.PARAMETRO_LOTE"), QStringLiteral("Numero_Lote"), m_etq.numeroLote);
        if (!ordem)
            return falhar(
                QStringLiteral("Ordem de Produção não informada!") + CR + QStringLiteral("É necessário Informar!"), 24);
        if (!lote)
            return falhar(QStringLiteral("Informe o Lote!"), 35);
        if (m_etq.codigoProduto.trimmed().isEmpty())
            return falhar(QStringLiteral("Informe o Produto!"), 35);
        if (m_etq.qtdPC == 0)
            return falhar(QStringLiteral("Informe a Quantidade de Peças!"), 35);
        if (m_etq.validaTara && m_etq.tara < 0)
            return falhar(QStringLiteral("Tara inválida, não pode ser negativa!"), 30);
        if (m_etq.validaPeso && m_etq.pesoLiquido == 0)
            return falhar(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Peso 0(zerado)!"), 30);
        if (m_etq.validaQtdMinima && m_etq.qtdPC < m_etq.qtdPcMinima)
            return falhar(QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!") + CR
                    + QStringLiteral("( Mínimo: ") + numeroMensagem(m_etq.qtdPcMinima) + QStringLiteral(" )"),
                20);
        if (m_etq.validaQtdMaxima && m_etq.qtdPC > m_etq.qtdPcMaxima)
            return falhar(
                QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: ")
                    + numeroMensagem(m_etq.qtdPcMaxima) + QStringLiteral(" )"),
                20);
        situacaoItem();
        if (valida() && m_etq.OrdemProducaoGenerica)
            semErroBanco([&] {
                ordemGenerica();
                return true;
            });
        if (valida() && m_etq.validaIdiomaProduto && !idiomaCadastrado())
            falhar(QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20);
        if (valida() && m_etq.validaPesoMinimoMaximo
            && (m_etq.pesoLiquido > m_etq.pesoMaximo || m_etq.pesoLiquido < m_etq.pesoMinimo))
            falhar(QStringLiteral("Peso inválido!") + CR + QStringLiteral("Deve estar entre ")
                    + numeroMensagem(double(m_etq.pesoMinimo), 3) + QStringLiteral(" Kg e ")
                    + numeroMensagem(double(m_etq.pesoMaximo), 3) + QStringLiteral(" Kg"),
                23);
    }

    void situacaoItem()
    {
        try {
            db::Query query(m_job.alias());
            query << "SELECT i.situacao, i.quantidade_produzida"
                  << "  FROM korva_pcp.item_tabela_pcp i"
                  << "  JOIN korva_ven.produto pr ON pr.sequencial_produto = i.sequencial_produto"
                  << " WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp AND pr.codigo_produto = :codigo_produto";
            query.bind(QStringLiteral("id_item_tabela_pcp"), chave(m_etq.idItemTabelaPcp))
                .bind(QStringLiteral("codigo_produto"), m_etq.codigoProduto)
                .exec();
            if (!query.next())
                return;
            const QString situacao = query.value(QStringLiteral("situacao")).toString();
            if (situacao == QLatin1String("P"))
                falhar(QStringLiteral("Item em Pausa!"), 35);
            else if (situacao == QLatin1String("C"))
                falhar(QStringLiteral("Item já concluído!"), 35);
            else if (query.value(QStringLiteral("quantidade_produzida")).toDouble() > 0)
                falhar(QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este "
                                      "produto ")
                        + m_etq.codigoProduto + QStringLiteral(" e OP ") + numeroMensagem(m_etq.idTabelaPcp.toDouble())
                        + QStringLiteral(" !"),
                    18);
        } catch (const DatabaseError &e) {
            falhar(e.message(), 12);
        }
    }

    // A generic order's item closes with the box that takes it past its quantity plus tolerance.
    void ordemGenerica()
    {
        db::Query query(m_job.alias());
        query << "SELECT COUNT(*) AS quantidade, SUM(le.peso) AS peso, i.situacao, i.sequencial_produto,"
              << "       i.quantidade * (1 + COALESCE(i.tolerancia, 0) / 100.0) AS quantidade_produzir"
              << "  FROM korva_pcp.lote_entrada le"
              << "  JOIN korva_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = le.id_item_tabela_pcp"
              << "  JOIN korva_ven.produto pr ON pr.sequencial_produto = le.sequencial_produto"
              << " WHERE le.id_tabela_pcp = :id_tabela_pcp AND le.id_item_tabela_pcp = :id_item_tabela_pcp"
              << "   AND pr.codigo_produto = :codigo_produto"
              << " GROUP BY i.situacao, i.sequencial_produto, i.quantidade, i.tolerancia";
        query.bind(QStringLiteral("id_tabela_pcp"), chave(m_etq.idTabelaPcp))
            .bind(QStringLiteral("id_item_tabela_pcp"), chave(m_etq.idItemTabelaPcp))
            .bind(QStringLiteral("codigo_produto"), m_etq.codigoProduto)
            .exec();
        if (!query.next() || query.value(QStringLiteral("situacao")).toString() != QLatin1String("A"))
            return;
        const bool retorno = m_etq.etiquetaRetornoMateriaPrima;
        const double produzido = m_etq.unidadeMedidaProduto != QLatin1String("U")
            ? query.value(QStringLiteral("peso")).toDouble()
                + (retorno ? m_etq.pesoRetornoMateriaPrima : double(m_etq.pesoLiquido))
            : query.value(QStringLiteral("quantidade")).toDouble() + (retorno ? m_etq.qtdEtiquetas : 1);
        // Weights and quantities carry 3 decimals: compare them there, not in binary fractions.
        const auto milesimos = [](double valor) { return std::llround(valor * 1000); };
        if (milesimos(produzido) <= milesimos(query.value(QStringLiteral("quantidade_produzir")).toDouble()))
            return;
        db::Query conclui(m_job.alias());
        conclui << "UPDATE korva_pcp.item_tabela_pcp SET situacao = 'C'"
                << " WHERE id_item_tabela_pcp = :id_item_tabela_pcp AND sequencial_produto = :sequencial_produto";
        conclui.bind(QStringLiteral("id_item_tabela_pcp"), chave(m_etq.idItemTabelaPcp))
            .bind(QStringLiteral("sequencial_produto"), query.value(QStringLiteral("sequencial_produto")))
            .exec();
        if (retorno)
            falhar(QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35);
        else if (!m_etq.sequencialPedido.isNull())
            falhar(QStringLiteral("Atenção Quantidade Produzida não pode ser maior que a quantidade programada para "
                                  "o item de Encomenda!"),
                20);
    }

    bool idiomaCadastrado()
    {
        return semErroBanco([&] {
            db::Query query(m_job.alias());
            query << "SELECT descricao FROM korva_ven.produto_pcp"
                  << " WHERE sequencial_produto = :sequencial_produto AND id_idioma = :id_idioma";
            query.bind(QStringLiteral("sequencial_produto"), qint64(m_etq.sequencialProduto))
                .bind(QStringLiteral("id_idioma"), chave(m_etq.idIdioma))
                .exec();
            return query.next();
        }).value_or(false);
    }

    void horizonteEstoque()
    {
        const std::optional<QVariant> dias = semErroBanco([&] {
            db::Query query(m_job.alias());
            query << "SELECT COALESCE(pm.dias_futuros_estoque, 0) AS dias"
                  << "  FROM korva_ven.produto p"
                  << "  JOIN korva_mat.almoxarifado a ON a.codigo_almoxarifado = p.codigo_almoxarifado"
                  << "  JOIN korva_mat.parametro_materiais pm ON pm.codigo_empresa = a.codigo_empresa"
                  << " WHERE p.codigo_produto = :codigo_produto";
            query.bind(QStringLiteral("codigo_produto"), m_etq.codigoProduto).exec();
            return query.next() ? query.value(QStringLiteral("dias")) : QVariant();
        });
        if (!dias || !dias->isValid() || !m_etq.dataProducao.isValid())
            return;
        const QDate limite = m_agora.date().addDays(dias->toLongLong());
        if (limite < m_etq.dataProducao.date())
            falhar(QStringLiteral("Data de Produção(") + dataMensagem(m_etq.dataProducao)
                    + QStringLiteral(") inválida!!") + CR
                    + QStringLiteral("A maior data possível setada nos parâmetros de Materiais (parâmetro "
                                     "\"Dias Futuro Estoque\") é ")
                    + dataMensagem(limite.startOfDay()) + QStringLiteral(".") + CR
                    + QStringLiteral("Altere o parâmetro ou modifique a data de produção na Ordem de Produção."),
                20);
    }

    void ordemIniciada()
    {
        const std::optional<QString> situacao = semErroBanco([&] {
            db::Query query(m_job.alias());
            query << "SELECT SUBSTR(pkg_historico_horas_tabela_pcp_situacao_tabela_pcp(:id_tabela_pcp), 1, 30)"
                  << "       AS situacao FROM dual";
            query.bind(QStringLiteral("id_tabela_pcp"), chave(m_etq.idTabelaPcp)).exec();
            return query.next() ? query.value(QStringLiteral("situacao")).toString() : QString();
        });
        if (situacao && *situacao != QLatin1String("Iniciada"))
            falhar(QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25);
    }

    void parametroRendimento()
    {
        const std::optional<bool> cadastrado = semErroBanco([&] {
            db::Query query(m_job.alias());
            query << "SELECT 1 AS achou"
                  << "  FROM korva_ven.produto p"
                  << "  JOIN korva_ven.grupo_produto g ON g.id_grupo_produto = p.id_grupo_produto"
                  << "  JOIN korva_pcp.familia_produto f ON f.id_familia_produto = g.id_familia_produto"
                  << "  JOIN korva_pcp.familia_materia_prima fm ON fm.id_familia_produto = f.id_familia_produto"
                  << "  JOIN korva_mat.material m ON m.id_material = fm.id_material"
                  << "  JOIN korva_ven.produto mp ON mp.id_material = m.id_material"
                  << " WHERE p.sequencial_produto = :sequencial_produto";
            query.bind(QStringLiteral("sequencial_produto"), qint64(m_etq.sequencialProduto)).exec();
            return query.next();
        });
        if (cadastrado && !*cadastrado)
            falhar(QStringLiteral("Rendimento ativado!!!") + CR + QStringLiteral("Produto ")
                    + m_etq.codigoProduto.trimmed()
                    + QStringLiteral(" não possui \"parâmetro de rendimento\" cadastrado.") + CR
                    + QStringLiteral("Processo abortado!"),
                25);
    }

    // Its database errors end the job: a box must not be labelled against a balance that could not be read.
    void saldoRecepcao()
    {
        const TRastreioOrigem rastreio = ConsultarRastreioOrigem(m_etq.idRastreioOrigem.toDouble(), m_job.alias());
        if (rastreio.unidadeMedida.toUpper() != QLatin1String("KG"))
            return;
        const bool insuficiente = m_etq.etiquetaRetornoMateriaPrima
            ? rastreio.saldoProduzir < m_etq.pesoRetornoMateriaPrima
            : double(m_etq.pesoLiquido) > rastreio.saldoProduzir;
        if (insuficiente)
            falhar(QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada: ")
                    + numeroMensagem(rastreio.pesoRecepcionado, 2) + QStringLiteral(" Kg, Quantidade Produzida ")
                    + numeroMensagem(rastreio.pesoProduzido, 2) + QStringLiteral(" Kg. Ordem de Recebimento ")
                    + numeroMensagem(rastreio.idOrdemRecebimento) + QStringLiteral(" de ")
                    + dataMensagem(rastreio.dataRecebimento) + QStringLiteral(" ID. Rastreio: ")
                    + numeroMensagem(rastreio.idRastreioOrigem),
                18);
    }

    void saldoRetorno()
    {
        const std::optional<QVariant> saldo = semErroBanco([&] {
            db::Query query(m_job.alias());
            query << "SELECT op.id_ordem_producao, SUM(pd.peso) - COALESCE(dv.peso, 0) AS saldo_retorno"
                  << "  FROM korva_pec.pesagem_desossa pd"
                  << "  JOIN korva_pcp.ordem_producao op ON op.id_ordem_producao = pd.id_ordem_producao"
                  << "  JOIN korva_pcp.tabela_pcp t ON t.id_tabela_pcp = op.id_tabela_pcp"
                  << "  JOIN korva_pcp.parametros pa ON pa.codigo_empresa = t.codigo_empresa"
                  << "  JOIN korva_pcp.parametros_produto_retorno pr ON pr.id_tipo_peca = pd.id_tipo_peca"
                  << "  JOIN korva_ven.produto p ON p.sequencial_produto = pr.sequencial_produto"
                  << "  LEFT JOIN (SELECT e.id_ordem_producao, SUM(e.peso) AS peso"
                  << "               FROM korva_pec.entrada_desossa_retorno e"
                  << "              WHERE e.sequencial_produto = :produto_devolvido"
                  << "              GROUP BY e.id_ordem_producao) dv ON dv.id_ordem_producao = op.id_ordem_producao"
                  << " WHERE op.id_tabela_pcp = :id_tabela_pcp AND pr.sequencial_produto = :sequencial_produto"
                  << " GROUP BY op.id_ordem_producao, dv.peso"
                  << " ORDER BY saldo_retorno DESC";
            query.bind(QStringLiteral("produto_devolvido"), qint64(m_etq.sequencialProduto))
                .bind(QStringLiteral("id_tabela_pcp"), chave(m_etq.idTabelaPcp))
                .bind(QStringLiteral("sequencial_produto"), qint64(m_etq.sequencialProduto))
                .exec();
            return query.next() ? query.value(QStringLiteral("saldo_retorno")) : QVariant();
        });
        if (!saldo || !saldo->isValid())
            return;
        const double falta = m_etq.pesoRetornoMateriaPrima - saldo->toDouble();
        if (std::llround(falta * 1000) > 0)
            falhar(QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta operação é "
                                  "necessário que exista ao menos ")
                    + numeroMensagem(falta, 3, true) + QStringLiteral("Kg lançados na Entrada da Produção !"),
                25);
    }

    TGeraEtiquetaTesteira &m_job;
    const TEtiqueta &m_etq;
    QDateTime m_agora;
};

} // namespace

void ValidarDadosEtiqueta(TGeraEtiquetaTesteira &job)
{
    Validacao(job).executar();
}

} // namespace korva::labels
