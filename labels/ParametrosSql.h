#pragma once

#include <QString>
#include <QStringList>

namespace korva::labels {

// The named parameters a layout's SQL declares (":NOME"), each once, in the order they first appear and spelt as
// written. Text inside quotes and comments declares nothing, and neither does a PostgreSQL cast ("::"). Names are
// told apart without regard to letter case unless asked otherwise (binding needs every spelling).
QStringList ParametrosDeclarados(const QString &sql, Qt::CaseSensitivity unicidade = Qt::CaseInsensitive);

} // namespace korva::labels
