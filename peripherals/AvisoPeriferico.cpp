#include "AvisoPeriferico.h"

#include "Instalado.h"

Q_LOGGING_CATEGORY(lcPeripherals, "korva.peripherals")

namespace korva::peripherals {

namespace {
Instalado<Avisador> avisadorInstalado;
} // namespace

Avisador instalarAvisador(Avisador avisador)
{
    return avisadorInstalado.instalar(std::move(avisador));
}

void avisar(const AvisoPeriferico &aviso)
{
    const Avisador avisador = avisadorInstalado.atual();
    qCInfo(lcPeripherals).noquote() << aviso.titulo << aviso.texto;
    if (avisador)
        avisador(aviso);
}

} // namespace korva::peripherals
