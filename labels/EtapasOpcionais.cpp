// The registration and validation steps of a label job, until they are built: a job that asks for one ends with a
// clear error, so that no box is labelled unchecked or left unregistered.

#include "TGeraEtiquetaTesteira.h"
#include "ValidarDadosEtiqueta.h"

#include <QMutex>
#include <QMutexLocker>

namespace korva::labels {

namespace {

QMutex mutex;
std::shared_ptr<EtapasOpcionais> etapasAtuais = std::make_shared<EtapasOpcionais>();

[[noreturn]] void indisponivel(const char *etapa)
{
    throw Error(QStringLiteral("Etapa da etiqueta ainda não disponível: ") + QLatin1String(etapa));
}

} // namespace

std::shared_ptr<EtapasOpcionais> instalarEtapasOpcionais(std::shared_ptr<EtapasOpcionais> etapas)
{
    QMutexLocker trava(&mutex);
    if (!etapas)
        return etapasAtuais;
    std::swap(etapasAtuais, etapas);
    return etapas;
}

void EtapasOpcionais::ValidarDadosEtiqueta(TGeraEtiquetaTesteira &job)
{
    labels::ValidarDadosEtiqueta(job);
}

void EtapasOpcionais::GerarLoteEntrada(TGeraEtiquetaTesteira &)
{
    indisponivel("registro da caixa");
}

void EtapasOpcionais::AtualizarLoteAbate(TGeraEtiquetaTesteira &job)
{
    if (job.validouEtq)
        indisponivel("lotes de abate");
}

bool EtapasOpcionais::AtualizarPrateleira(TGeraEtiquetaTesteira &)
{
    indisponivel("prateleira");
}

void EtapasOpcionais::MarcarSegundaVia(TGeraEtiquetaTesteira &)
{
    indisponivel("segunda via");
}

void EtapasOpcionais::DesmarcarSegundaVia(TGeraEtiquetaTesteira &)
{
    indisponivel("segunda via");
}

void EtapasOpcionais::CancelarImpressao(TGeraEtiquetaTesteira &job, const QString &)
{
    // A job that registered nothing has nothing to undo (the station's jobs: the thread registered the box).
    if (job.etiqueta.geraLoteEntrada || job.etiqueta.atualizaPrateleira)
        indisponivel("cancelamento do registro");
}

void EtapasOpcionais::AtualizarRegistroAbate(TGeraEtiquetaTesteira &)
{
    indisponivel("registro de abate");
}

} // namespace korva::labels
