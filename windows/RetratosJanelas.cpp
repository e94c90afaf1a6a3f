// The shared windows as korva-pictures draws them, each with demo data on the demo plant.

#include "ModeloConsulta.h"
#include "Query.h"
#include "RegistroRetratos.h"
#include "TF_MensagemPadrao.h"
#include "TF_PesquisaGlobal.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_PesquisaGlobal5Report.h"
#include "TF_Preview.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QDateTime>
#include <QLabel>
#include <QPushButton>

namespace korva {

namespace {

const QString produtos
    = QStringLiteral("SELECT codigo_produto AS CODIGO, descricao AS DESCRICAO, ativo AS ATIVO FROM korva_ven.produto");

// A few inconsistencies as the online accounting records them, once per demo plant.
void inconsistenciasDemo()
{
    if (db::scalar(QStringLiteral("SELECT COUNT(*) AS n FROM korva_fis.inconsistencia_contabilizacao")).toInt() > 0)
        return;
    const QDateTime agora = QDateTime::currentDateTime();
    const struct
    {
        const char *especie;
        const char *documento;
        const char *descricao;
    } linhas[] = { { "PRODUCAO", "000812",
                       "Conta contábil de estoque não parametrizada para o grupo de produto 10 (suínos)." },
        { "NF", "004518", "Histórico padrão 210 inexistente para o evento de baixa de estoque por venda." },
        { "PRODUCAO", "000813",
            "Centro de custo 4.01.002 inativo; o lançamento de apropriação da produção da linha 01 "
            "não pode ser gerado enquanto o centro de custo não for reativado ou substituído." } };
    int minuto = 0;
    for (const auto &l : linhas) {
        db::Query query;
        query << "INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, "
                 "documento, descricao_erro, usuario)"
              << "VALUES (1, :data, :chave, :especie, :documento, :descricao, usuario_banco())";
        query.bind(QStringLiteral("data"), agora.addSecs(60 * minuto++))
            .bind(QStringLiteral("chave"), QStringLiteral("CTB-") + QString::fromUtf8(l.documento))
            .bind(QStringLiteral("especie"), QString::fromUtf8(l.especie))
            .bind(QStringLiteral("documento"), QString::fromUtf8(l.documento))
            .bind(QStringLiteral("descricao"), QString::fromUtf8(l.descricao))
            .exec();
    }
}

class PreviewDemo : public TF_Preview
{
public:
    PreviewDemo()
    {
        inconsistenciasDemo();
        TF_ProcessarContabilizacaoInconsistencia origem;
        origem.reabrirConsulta();
        m_relatorio = origem.Relatorio();
        setRelatorio(&m_relatorio);
        resize(1000, 760);
    }

private:
    RelatorioInconsistencias m_relatorio;
};

} // namespace

void registrarRetratosJanelas(RegistroRetratos &registro)
{
    registro.adicionar(QStringLiteral("TF_MensagemPadrao"), QStringLiteral("standard message with its OK button"), [] {
        auto janela = std::make_unique<TF_MensagemPadrao>();
        janela->lblMsg->setText(QStringLiteral("Peso da caixa fora da faixa da ordem de produção."));
        janela->btnSim->hide();
        janela->btnNao->hide();
        return janela;
    });
    registro.adicionar(QStringLiteral("TF_Preview"), QStringLiteral("report preview with the inconsistency report"),
        [] { return std::make_unique<PreviewDemo>(); });
    registro.adicionar(
        QStringLiteral("TF_ProcessarContabilizacaoInconsistencia"), QStringLiteral("accounting inconsistencies"), [] {
            inconsistenciasDemo();
            auto janela = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
            janela->reabrirConsulta();
            return janela;
        });
    registro.adicionar(QStringLiteral("TF_PesquisaGlobal"), QStringLiteral("search on the caller's statement"), [] {
        auto janela = std::make_unique<TF_PesquisaGlobal>();
        janela->Query->SQL = QStringList { produtos + QStringLiteral(" WHERE UPPER(descricao) LIKE :WordSearch") };
        janela->WordSearch = true;
        return janela;
    });
    registro.adicionar(QStringLiteral("TF_PesquisaGlobal2"), QStringLiteral("column search, the user chooses"), [] {
        auto janela = std::make_unique<TF_PesquisaGlobal2>();
        janela->preparar(produtos, 1, QString(), pgWordSearch, 1, 2);
        return janela;
    });
    registro.adicionar(
        QStringLiteral("TF_PesquisaGlobal5"), QStringLiteral("column search, one row chooses itself"), [] {
            auto janela = std::make_unique<TF_PesquisaGlobal5>();
            janela->preparar(produtos, 1, QStringLiteral("CODIGO"), pgWordSearch, 3, 2);
            return janela;
        });
    registro.adicionar(QStringLiteral("TF_PesquisaGlobal5Report"),
        QStringLiteral("search with several rows to choose and the active filter"), [] {
            auto janela = std::make_unique<TF_PesquisaGlobal5Report>();
            janela->parametrosPesquisa.Sql
                = QStringLiteral("SELECT 0 AS SEL, codigo_produto AS CODIGO, descricao AS DESCRICAO, "
                                 "ativo AS ATIVO FROM korva_ven.produto ORDER BY codigo_produto");
            janela->parametrosPesquisa.utilizaMultiplasSelecao = true;
            janela->prepararParametros();
            return janela;
        });
}

} // namespace korva
