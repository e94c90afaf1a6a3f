#include "TGeraEtiquetaTesteira.h"

#include "MensagemEtiqueta.h"
#include "NumeroCaixa.h"
#include "PoolEtiquetas.h"
#include "TFixCriticalSection.h"

#include <QCoreApplication>
#include <QThread>

#include <mutex>

namespace korva::labels {

void naJanela(const std::function<void()> &fn)
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() == aplicacao->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(aplicacao, fn, Qt::BlockingQueuedConnection);
}

std::shared_ptr<ConclusaoEtiqueta> TGeraEtiquetaTesteira::CriarEtq(const TEtiqueta &etq, bool etqInterna)
{
    return CriarEtq(etq, etqInterna, PoolEtiquetas::padrao());
}

std::shared_ptr<ConclusaoEtiqueta> TGeraEtiquetaTesteira::CriarEtq(
    const TEtiqueta &etq, bool etqInterna, PoolEtiquetas &pool)
{
    auto conclusao = std::make_shared<ConclusaoEtiqueta>();
    auto job = std::make_shared<TGeraEtiquetaTesteira>(etq, etqInterna, conclusao);
    pool.executar(conclusao, [job] { job->Execute(); });
    return conclusao;
}

TGeraEtiquetaTesteira::TGeraEtiquetaTesteira(
    const TEtiqueta &etq, bool etqInterna, std::shared_ptr<ConclusaoEtiqueta> conclusao)
    : etiqueta(etq)
    , m_conclusao(std::move(conclusao))
    , m_etapas(instalarEtapasOpcionais(nullptr))
{
    if (etqInterna) {
        etiqueta.etiquetaInterna = true;
        quantidadeEtiquetasInternas = etiqueta.qtdEtiquetas;
        etiqueta.qtdEtiquetas = 1;
    } else {
        etiqueta.Q_ParametrosAdicionais = nullptr;
        etiqueta.atualizarQuantidadeEtiquetasInternasImpressas = false;
        etiqueta.etiquetaInterna = false;
    }
    dataBaseNameThread = etiqueta.dataBaseName.trimmed();
    if (dataBaseNameThread.isEmpty())
        dataBaseNameThread = QStringLiteral("data_base");
}

QString TGeraEtiquetaTesteira::alias() const
{
    // "data_base" is the module's main database in any letter case.
    return dataBaseNameThread.compare(db::DataBase, Qt::CaseInsensitive) == 0 ? db::DataBase : dataBaseNameThread;
}

void TGeraEtiquetaTesteira::Execute()
{
    std::unique_lock<TFixCriticalSection> trava(TravaImpressao(), std::defer_lock);
    QString falha;
    try {
        if (!etiqueta.usaSpoolImpressora)
            trava.lock();
        IniciarProcesso();
        produzirEtiquetas();
    } catch (const AbortoEtiqueta &) {
        falha = QStringLiteral("Operação cancelada.");
    } catch (const std::exception &e) {
        falha = messageOf(e);
        qCWarning(lcLabels).noquote() << "label job ended early:" << falha;
    } catch (...) {
        falha = QStringLiteral("Erro desconhecido");
    }
    if (trava.owns_lock())
        trava.unlock();
    m_conclusao->concluir({ etiquetaImpressa, etiqueta.retornoValidacaoTesteira, falha });
}

void TGeraEtiquetaTesteira::IniciarProcesso()
{
    etiqueta.iteracaoEtiquetas = 0;
    m_qtdEtiquetasRecebida = etiqueta.qtdEtiquetas;
    IniciarStatus();
    if (etiqueta.qtdEtiquetas <= 0)
        etiqueta.qtdEtiquetas = 1;
    IniciarBarraProgresso();
}

void TGeraEtiquetaTesteira::produzirEtiquetas()
{
    for (int i = 0; i < etiqueta.qtdEtiquetas; ++i) {
        if (m_conclusao->terminoSolicitado())
            return;
        ++etiqueta.iteracaoEtiquetas;
        m_impressaoCancelada = false;
        if (etiqueta.numeroCaixa.toUpper() != QLatin1String("ISENTO")
            && (etiqueta.numeroCaixa.isEmpty() || etiqueta.iteracaoEtiquetas > 1))
            etiqueta.numeroCaixa = NumerarCaixa();

        validouEtq = true;
        etiqueta.retornoValidacaoTesteira = true;
        if (etiqueta.validaTesteira) {
            m_etapas->ValidarDadosEtiqueta(*this);
            if (etiqueta.etiquetaRetornoMateriaPrima) {
                etiqueta.pesoRetornoMateriaPrima -= double(etiqueta.pesoLiquido);
                etiqueta.qtdeEtiquetaRetorno -= 1;
                if (!validouEtq)
                    return;
            }
        }
        if (validouEtq && etiqueta.geraLoteEntrada) {
            etiqueta.producao = 1;
            m_etapas->GerarLoteEntrada(*this);
        }
        if (etiqueta.atualizaLoteAbate == 1)
            m_etapas->AtualizarLoteAbate(*this);
        if (validouEtq && etiqueta.atualizaPrateleira)
            m_etapas->AtualizarPrateleira(*this);
        if (validouEtq && etiqueta.imprimeTesteira) {
            if (etiqueta.seta2ViaImpressa)
                m_etapas->MarcarSegundaVia(*this);
            const bool impresso = EmitirEtiqueta(false) && EmitirEtiqueta(true);
            if (!impresso && etiqueta.seta2ViaImpressa)
                m_etapas->DesmarcarSegundaVia(*this);
        }
        etiqueta.retornoValidacaoTesteira = validouEtq;

        AvancarBarraProgresso();
        AtualizarStatusImpressas();
        AtualizarRastreabilidade();
        AtualizarResumo();
        AtualizarPallet();
        AtualizarSaldoProducao();

        if (validouEtq && (etiquetaImpressa || !etiqueta.imprimeTesteira)) {
            // The flash is for an operator at a confirmation panel; a job without one (the station's) has nobody
            // to show it to, and its box is answered as soon as its label is at the printer.
            if (etiqueta.pnlConfirmaPesagem) {
                ExibirConfirmacaoPesagem();
                QThread::msleep(800);
                OcultarConfirmacaoPesagem();
            }
        } else {
            etiqueta.retornoValidacaoTesteira = etiquetaImpressa;
        }
    }
}

QString TGeraEtiquetaTesteira::NumerarCaixa()
{
    const NumeroCaixa numero = GerarNumeroCaixa(double(etiqueta.idLinhaProducao), alias());
    if (numero.codigoFabrica)
        etiqueta.codigoFabricaCodBar = *numero.codigoFabrica;
    return numero.numero;
}

void TGeraEtiquetaTesteira::relatar(const QString &mensagem, int fonte, const QString &detalhe)
{
    mensagemSincronizada = mensagem;
    tamanhoFonteMsg = fonte;
    disparaSomErro = true;
    exibirMensagem({ mensagemSincronizada.trimmed(), detalhe, tamanhoFonteMsg, disparaSomErro });
}

void TGeraEtiquetaTesteira::CancelarImpressao(const QString &motivo)
{
    if (m_impressaoCancelada)
        return;
    m_impressaoCancelada = true;
    m_etapas->CancelarImpressao(*this, motivo);
}

void TGeraEtiquetaTesteira::IniciarStatus()
{
    if (auto barra = etiqueta.BarraStatus) {
        const QString texto = QStringLiteral("Etiquetas : 1 de ") + QString::number(m_qtdEtiquetasRecebida);
        naJanela([&] { barra->iniciarTextoSimples(texto); });
    }
}

void TGeraEtiquetaTesteira::IniciarBarraProgresso()
{
    if (auto barra = etiqueta.BarraProgressao)
        naJanela([&] { barra->iniciar(etiqueta.qtdEtiquetas); });
}

void TGeraEtiquetaTesteira::AvancarBarraProgresso()
{
    if (auto barra = etiqueta.BarraProgressao)
        naJanela([&] { barra->avancar(); });
}

void TGeraEtiquetaTesteira::AtualizarStatusImpressas()
{
    if (auto barra = etiqueta.BarraStatus) {
        const QString texto = QStringLiteral("Etiquetas Impressas: ") + QString::number(etiqueta.iteracaoEtiquetas)
            + QStringLiteral(" de ") + QString::number(etiqueta.qtdEtiquetas);
        naJanela([&] { barra->definirTexto(texto); });
    }
}

namespace {

// Refreshes a window dataset; true when it failed.
bool reabrir(const std::shared_ptr<ConjuntoJanela> &conjunto)
{
    if (!conjunto)
        return false;
    bool falhou = false;
    naJanela([&] {
        try {
            conjunto->reabrir();
        } catch (...) {
            falhou = true;
        }
    });
    return falhou;
}

void painel(const std::shared_ptr<PainelJanela> &painel, void (PainelJanela::*passo)())
{
    if (!painel)
        return;
    naJanela([&] {
        try {
            (painel.get()->*passo)();
        } catch (...) { }
    });
}

} // namespace

void TGeraEtiquetaTesteira::AtualizarRastreabilidade()
{
    reabrir(etiqueta.Q_Rastreabilidade);
}

void TGeraEtiquetaTesteira::AtualizarResumo()
{
    reabrir(etiqueta.Q_Resumo);
}

void TGeraEtiquetaTesteira::AtualizarPallet()
{
    if (reabrir(etiqueta.Q_BuscaPallet))
        relatar(QStringLiteral("Problemas com a impressão da Etiqueta Pallet!"), 20);
}

void TGeraEtiquetaTesteira::AtualizarSaldoProducao()
{
    reabrir(etiqueta.Q_SaldoProducao);
}

void TGeraEtiquetaTesteira::ExibirConfirmacaoPesagem()
{
    painel(etiqueta.pnlConfirmaPesagem, &PainelJanela::exibir);
}

void TGeraEtiquetaTesteira::OcultarConfirmacaoPesagem()
{
    painel(etiqueta.pnlConfirmaPesagem, &PainelJanela::ocultar);
}

} // namespace korva::labels
