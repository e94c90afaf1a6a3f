#pragma once

#include "DispositivoTexto.h"

#include <QString>

namespace korva::labels {

// The printer text device on Qt's printing: the text as lines in a fixed-pitch font, a new page when one is full.
// With a PDF file it prints there instead of on the named printer.
DispositivoTexto criarDispositivoTextoQPrinter(const QString &arquivoPdf = {});

// Points the label messages at the standard message window (ExibirMensagem) and installs the QPrinter text
// device. Called once by the module when it loads.
void instalarSaidasEtiquetaUi();

} // namespace korva::labels
