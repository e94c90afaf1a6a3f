#pragma once

#include "AnalisadorZpl.h"
#include "ElementoZpl.h"

#include <QStringList>

// The second layer: the label's state as a printer keeps it (home, shift, default font, barcode defaults, the field
// being built, stored graphics) turned into each label's drawable elements. Commands without a picture are passed
// over; commands it does not know are listed.
namespace korva::zpl {

struct LimitesZpl
{
    int maximoDots = 32000; // any coordinate or size, as the standard bounds them
    qlonglong maximoGrafico = 8 * 1024 * 1024; // bytes of one ^GF or ~DG
    qlonglong maximoGraficos = 32 * 1024 * 1024; // bytes of every stored graphic together
    int maximoElementos = 20000; // per label
    int maximoEtiquetas = 500;
};

struct InterpretacaoZpl
{
    QList<EtiquetaZpl> etiquetas;
    QStringList desconhecidos; // commands not known, each once, in order
    QStringList avisos; // "^GF at 120: ..." for what was refused or cut
};

InterpretacaoZpl interpretarZpl(const QList<ComandoZpl> &comandos, const LimitesZpl &limites = {});

} // namespace korva::zpl
