#pragma once

#include <QList>
#include <QPair>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace korva::labels {

// Column names of a data row as the plant's layouts write them: upper case, the first occurrence of a name as it
// is and later ones with "_1", "_2", ... appended.
QStringList NomesColunas(const QSqlRecord &registro);

// A column value as a label prints it: numbers with the decimal comma and no grouping, dates "dd/MM/yyyy" with the
// time " HH:mm:ss" when it is not midnight, null as nothing.
QString ValorComoTexto(const QVariant &valor);

// One row through a template: for each column in order, "<<NAME>>" (present with the column's own letter case) is
// replaced, in any letter case, by the value; then "<<UNICODE NAME>>" by the value read as hexadecimal UTF-16.
QString PreencherModelo(const QString &modelo, const QList<QPair<QString, QVariant>> &colunas);

} // namespace korva::labels
