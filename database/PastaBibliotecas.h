#pragma once

#include <QString>

namespace korva {

// The folder that holds the libraries the programs load at run time (the module, the OPC client library): the
// program's own folder when the file is there (a build tree), else the installed folder beside the program's
// (lib/<arch>/korva under the same prefix).
QString pastaBibliotecas(const QString &arquivo);

} // namespace korva
