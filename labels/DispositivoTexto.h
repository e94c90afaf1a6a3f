#pragma once

#include <QString>

#include <functional>

namespace korva::labels {

// The printer text device ("TSPRN", and "PRN" for print files): prints a text as lines on a printer of the print
// system. It needs Qt's printing module, so the module installs it from its UI part (korva_labels_ui); the labels
// library itself links no widget module. The device throws korva::Error when it cannot print.
using DispositivoTexto = std::function<void(const QString &impressora, const QString &texto)>;

DispositivoTexto instalarDispositivoTexto(DispositivoTexto dispositivo);

// Prints through the installed device; throws korva::Error when none is installed or printing fails.
void imprimirDispositivoTexto(const QString &impressora, const QString &texto);

} // namespace korva::labels
