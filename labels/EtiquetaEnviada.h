#pragma once

#include <QString>

#include <functional>

// Who hears of each ZPL label (template or classic direct text) once its text has left for the printer: the station's
// last-label picture and korva-etiqueta --imagem. One listener, installed by whoever shows the picture; it is called on
// the label job's thread right after the send, so it only takes the text and hands it on (a job never waits for a
// picture).
namespace korva::labels {

struct EtiquetaEnviada
{
    QString texto; // the ZPL as sent
    int dpmm = 8; // the printer's density, from the station's resolution code
};

using OuvinteEtiqueta = std::function<void(const EtiquetaEnviada &)>;

// Returns the listener it replaces.
OuvinteEtiqueta instalarOuvinteEtiqueta(OuvinteEtiqueta ouvinte);

void avisarEtiquetaEnviada(const EtiquetaEnviada &etiqueta);

// Whether anyone listens: a caller that must look up the density first asks this before it does.
bool haOuvinteEtiqueta();

// Dots per millimetre of a resolution code: "1" 203 dpi (8), "2" 300 dpi (12), "3" 600 dpi (24).
int dpmmDoCodigoResolucao(const QString &codigo);

} // namespace korva::labels
