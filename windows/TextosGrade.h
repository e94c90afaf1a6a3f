#pragma once

#include <QHash>
#include <QString>

class QAbstractItemView;

// The grid kit's built-in texts. They follow the module's language unless the localizer file of the plant
// ("traducaodevexpress.ini", loaded by the data module) gives a text of its own under the kit's identifier.
// GUI thread only.
namespace korva::TextosGrade {

// Identifier of the text an empty grid shows.
inline const QString SemDados = QStringLiteral("scxGridNoDataInfoText");

// The localizer's texts, by identifier; an empty table gives the built-in texts back.
void definir(const QHash<QString, QString> &textos);

// The localizer's text for an identifier, or the built-in one.
QString texto(const QString &identificador);

// Shows the "no data" text over the grid while its model has no rows. The text is read again whenever the rows
// or the language change.
void mostrarSemDados(QAbstractItemView *grade);

} // namespace korva::TextosGrade
