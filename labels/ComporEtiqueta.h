#pragma once

#include "ConclusaoEtiqueta.h"
#include "EtiquetaEnviada.h"
#include "TEtiqueta.h"

#include <QList>

// A label job run to see its labels: korva-etiqueta --imagem and the plant's page. The job runs on the calling
// thread (its statements use the connection that thread binds to the job's alias) and the ZPL labels it sends are
// kept. A job that names no port writes to a temporary file of its own, gone when it ends: nothing is printed.
// One at a time per process: it holds the label listener while it runs.
namespace korva::labels {

struct EtiquetaComposta
{
    ConclusaoEtiqueta::Resultado resultado;
    QList<EtiquetaEnviada> enviadas;
};

EtiquetaComposta comporEtiqueta(TEtiqueta etq);

} // namespace korva::labels
