#include "EtiquetaEnviada.h"

#include "Instalado.h"

namespace korva::labels {

namespace {
Instalado<OuvinteEtiqueta> ouvinteInstalado;
} // namespace

OuvinteEtiqueta instalarOuvinteEtiqueta(OuvinteEtiqueta ouvinte)
{
    return ouvinteInstalado.instalar(std::move(ouvinte));
}

void avisarEtiquetaEnviada(const EtiquetaEnviada &etiqueta)
{
    if (const OuvinteEtiqueta ouvinte = ouvinteInstalado.atual())
        ouvinte(etiqueta);
}

bool haOuvinteEtiqueta()
{
    return bool(ouvinteInstalado.atual());
}

int dpmmDoCodigoResolucao(const QString &codigo)
{
    const QString c = codigo.trimmed();
    return c == QLatin1String("2") ? 12 : c == QLatin1String("3") ? 24 : 8;
}

} // namespace korva::labels
