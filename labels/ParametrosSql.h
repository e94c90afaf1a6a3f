#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace korva::labels {

// The named parameters a layout's SQL declares (":NOME"), each once, in the order they first appear and spelt as
// written. Text inside quotes and comments declares nothing, and neither does a PostgreSQL cast ("::"). Names are
// told apart without regard to letter case unless asked otherwise (binding needs every spelling).
QStringList ParametrosDeclarados(const QString &sql, Qt::CaseSensitivity unicidade = Qt::CaseInsensitive);

// The one statement of a layout's SQL, without a final ";" and the blanks and comments after it (which not every
// engine takes); nullopt when another statement follows. Quotes and comments are read as ParametrosDeclarados reads
// them. The server prepares the statement alone all the same: this is for a clear message.
std::optional<QString> ComandoUnico(const QString &sql);

} // namespace korva::labels
