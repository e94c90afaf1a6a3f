#include "DispositivoTexto.h"

#include "Error.h"

#include "Instalado.h"

namespace korva::labels {

namespace {
Instalado<DispositivoTexto> dispositivoInstalado;
} // namespace

DispositivoTexto instalarDispositivoTexto(DispositivoTexto dispositivo)
{
    return dispositivoInstalado.instalar(std::move(dispositivo));
}

void imprimirDispositivoTexto(const QString &impressora, const QString &texto)
{
    const DispositivoTexto dispositivo = dispositivoInstalado.atual();
    if (!dispositivo)
        throw Error(QStringLiteral("Dispositivo de texto da impressora não disponível."));
    dispositivo(impressora, texto);
}

} // namespace korva::labels
