/*
 * Waits on one label job for at most the configured time and turns the outcome into a failure
 * reason, empty on success.
 */
#include "AguardarEtiqueta.h"

#include "Timeouts.h"

namespace korva::station {

QString AguardarEtiqueta(labels::ConclusaoEtiqueta &conclusao)
{
    const int limite = db::Timeouts::current().labelWaitMs;
    if (!conclusao.aguardar(limite)) {
        conclusao.solicitarTermino();
        return QStringLiteral("O trabalho de etiqueta não terminou em %1 ms.").arg(limite);
    }
    return conclusao.resultado().motivoNaoImpressa();
}

} // namespace korva::station
