#pragma once

#include "ConclusaoEtiqueta.h"

#include <QString>

namespace korva::station {

// The reading thread's wait on a label job, bounded by [timeouts] labelWaitMs: why its label was not printed, empty
// when it was. A job still running at the bound (a silent printer, a stuck statement) has failed its label; it is
// asked to stop before its next label.
QString AguardarEtiqueta(labels::ConclusaoEtiqueta &conclusao);

} // namespace korva::station
