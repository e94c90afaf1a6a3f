#pragma once

#include "ConclusaoEtiqueta.h"
#include "Error.h"
#include "LayoutEtiqueta.h"
#include "TEtiqueta.h"

#include <QString>

#include <functional>
#include <memory>

namespace korva::labels {

class PoolEtiquetas;
class TGeraEtiquetaTesteira;

// The steps of a job that register the box (lot entry, shelf, slaughter lots, second copies, carcass registry) and
// validate the label. They run only for jobs whose flags ask for them; the station's own jobs ask for none. The
// steps are those of ValidarDadosEtiqueta.h and RegistroCaixa.h; tests replace single steps by overriding them.
class EtapasOpcionais
{
public:
    virtual ~EtapasOpcionais() = default;
    virtual void ValidarDadosEtiqueta(TGeraEtiquetaTesteira &job);
    virtual void GerarLoteEntrada(TGeraEtiquetaTesteira &job);
    virtual void AtualizarLoteAbate(TGeraEtiquetaTesteira &job);
    virtual bool AtualizarPrateleira(TGeraEtiquetaTesteira &job);
    virtual void MarcarSegundaVia(TGeraEtiquetaTesteira &job);
    virtual void DesmarcarSegundaVia(TGeraEtiquetaTesteira &job);
    virtual void CancelarImpressao(TGeraEtiquetaTesteira &job, const QString &motivo);
    virtual void AtualizarRegistroAbate(TGeraEtiquetaTesteira &job);
};

// The steps new jobs use; returns the ones they replace.
std::shared_ptr<EtapasOpcionais> instalarEtapasOpcionais(std::shared_ptr<EtapasOpcionais> etapas);

// Ends a job without a further message: the operator has already been told why (a layout that does not exist).
class AbortoEtiqueta : public Error
{
public:
    AbortoEtiqueta()
        : Error(QStringLiteral("Operação cancelada."))
    { }
};

// One label job: numbers, validates, registers and prints each label of a TEtiqueta on a worker of the label pool,
// shows its progress in the creator's window and marks its completion, whatever happens.
//
//     auto conclusao = TGeraEtiquetaTesteira::CriarEtq(etq);   // throws when the job cannot be started
//     conclusao->aguardar();
class TGeraEtiquetaTesteira
{
public:
    // Starts a job on a copy of etq. An internal-label job prints one label whose layout receives the quantity asked
    // for. Throws korva::Error when the pool takes no more jobs (the module is unloading).
    static std::shared_ptr<ConclusaoEtiqueta> CriarEtq(const TEtiqueta &etq, bool etqInterna = false);
    static std::shared_ptr<ConclusaoEtiqueta> CriarEtq(const TEtiqueta &etq, bool etqInterna, PoolEtiquetas &pool);

    // The job as CriarEtq prepares it; Execute() runs it on the calling thread (the pool's worker).
    TGeraEtiquetaTesteira(const TEtiqueta &etq, bool etqInterna, std::shared_ptr<ConclusaoEtiqueta> conclusao);
    void Execute();

    bool processoTerminado() const { return m_conclusao->processoTerminado(); }

    bool validouEtq = false;
    bool etiquetaImpressa = false;
    // Direct-send mode of a classic layout's label; cleared after each print.
    bool Impressaodll = false;
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;
    int quantidadeEtiquetasInternas = 0;
    TEtiqueta etiqueta;
    // Database alias of every statement of the job.
    QString dataBaseNameThread;
    // The current label's registration flagged its earlier lot as reprocessed (its cancellation undoes that).
    bool reprocessamentoGravado = false;

    // Prints one label through the primary or secondary layout; true when printed or there was nothing to print.
    bool EmitirEtiqueta(bool secundaria);
    QString NumerarCaixa();
    // The message protocol: shows the message with its font and the error sound, and waits for the operator.
    void relatar(const QString &mensagem, int fonte, const QString &detalhe = {});
    // Undoes the registration of the current label's box, at most once per label.
    void CancelarImpressao(const QString &motivo);
    // The alias the job's statements use.
    QString alias() const;

private:
    void IniciarProcesso();
    void produzirEtiquetas();

    bool EmitirModelo(const CabecalhoLayout &layout);
    bool EmitirClassico(const CabecalhoLayout &layout);

    // Window steps, on the GUI thread.
    void IniciarStatus();
    void IniciarBarraProgresso();
    void AvancarBarraProgresso();
    void AtualizarStatusImpressas();
    void AtualizarRastreabilidade();
    void AtualizarResumo();
    void AtualizarPallet();
    void AtualizarSaldoProducao();
    void ExibirConfirmacaoPesagem();
    void OcultarConfirmacaoPesagem();

    std::shared_ptr<ConclusaoEtiqueta> m_conclusao;
    std::shared_ptr<EtapasOpcionais> m_etapas;
    int m_qtdEtiquetasRecebida = 0;
    bool m_impressaoCancelada = false;
};

// Runs fn on the GUI thread and waits for it; at once when already there (or when there is no application).
void naJanela(const std::function<void()> &fn);

} // namespace korva::labels
