#include "ComporEtiqueta.h"

#include "TGeraEtiquetaTesteira.h"

#include <QScopeGuard>
#include <QTemporaryDir>

#include <memory>

namespace korva::labels {

EtiquetaComposta comporEtiqueta(TEtiqueta etq)
{
    EtiquetaComposta composta;
    QTemporaryDir semImpressora;
    if (etq.portaImpressora.trimmed().isEmpty()) {
        if (!semImpressora.isValid()) {
            composta.resultado.falha = QStringLiteral("no temporary folder for the label's output");
            return composta;
        }
        etq.portaImpressora = semImpressora.filePath(QStringLiteral("etiqueta.prn"));
    }
    // The listener is called on the job's thread, this one.
    const OuvinteEtiqueta anterior
        = instalarOuvinteEtiqueta([&composta](const EtiquetaEnviada &e) { composta.enviadas.append(e); });
    const auto restaurar = qScopeGuard([&anterior] { instalarOuvinteEtiqueta(anterior); });
    auto conclusao = std::make_shared<ConclusaoEtiqueta>();
    TGeraEtiquetaTesteira job(etq, false, conclusao);
    job.Execute();
    composta.resultado = conclusao->resultado();
    return composta;
}

} // namespace korva::labels
