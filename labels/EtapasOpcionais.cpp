// The optional steps of a label job: validation (ValidarDadosEtiqueta.h) and registration (RegistroCaixa.h).

#include "TGeraEtiquetaTesteira.h"

#include "RegistroCaixa.h"
#include "ValidarDadosEtiqueta.h"

#include <QMutex>
#include <QMutexLocker>

namespace korva::labels {

namespace {

QMutex mutex;
std::shared_ptr<EtapasOpcionais> etapasAtuais = std::make_shared<EtapasOpcionais>();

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

void EtapasOpcionais::GerarLoteEntrada(TGeraEtiquetaTesteira &job)
{
    labels::GerarLoteEntrada(job);
}

void EtapasOpcionais::AtualizarLoteAbate(TGeraEtiquetaTesteira &job)
{
    labels::AtualizarLoteAbate(job);
}

bool EtapasOpcionais::AtualizarPrateleira(TGeraEtiquetaTesteira &job)
{
    return labels::AtualizarPrateleira(job);
}

void EtapasOpcionais::MarcarSegundaVia(TGeraEtiquetaTesteira &job)
{
    labels::MarcarSegundaVia(job);
}

void EtapasOpcionais::DesmarcarSegundaVia(TGeraEtiquetaTesteira &job)
{
    labels::DesmarcarSegundaVia(job);
}

void EtapasOpcionais::CancelarImpressao(TGeraEtiquetaTesteira &job, const QString &motivo)
{
    labels::CancelarImpressao(job, motivo);
}

void EtapasOpcionais::AtualizarRegistroAbate(TGeraEtiquetaTesteira &job)
{
    labels::AtualizarRegistroAbate(job);
}

} // namespace korva::labels
