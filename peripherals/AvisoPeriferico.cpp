#include "AvisoPeriferico.h"

#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcPeripherals, "korva.peripherals")

namespace korva::peripherals {

namespace {
QMutex mutex;
Avisador avisadorAtual;
} // namespace

Avisador instalarAvisador(Avisador avisador)
{
    QMutexLocker lock(&mutex);
    std::swap(avisadorAtual, avisador);
    return avisador;
}

void avisar(const AvisoPeriferico &aviso)
{
    Avisador avisador;
    {
        QMutexLocker lock(&mutex);
        avisador = avisadorAtual;
    }
    qCInfo(lcPeripherals).noquote() << aviso.titulo << aviso.texto;
    if (avisador)
        avisador(aviso);
}

} // namespace korva::peripherals
