#pragma once

#include <QByteArray>
#include <QString>

namespace korva::labels {

// The printers' 8-bit code page, Windows-1252, through the C library's converter (iconv). A character the code
// page lacks becomes "?", as the original's conversion to the system code page gave.
QByteArray paraAnsi(const QString &texto);
QString deAnsi(const QByteArray &bytes);

} // namespace korva::labels
