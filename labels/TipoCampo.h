#pragma once

#include <QMetaType>
#include <QString>
#include <QVariant>

namespace korva::labels {

// What a data column holds, as the classic layouts and the value-as-text rule see it. Both engines give the same
// kind for the same declared column: PostgreSQL reports its types, while SQLite hands dates and big integers
// back as text, so there the column's declared type decides.
enum class TipoCampo { Numerico, Data, Texto, Outro };

// A value of a data row with the kind of its column.
struct ValorCampo
{
    TipoCampo tipo = TipoCampo::Texto;
    QVariant valor;
};

// The kind of a declared column type (SQLite's declaration: "numeric(12,3)", "timestamp", "varchar(60)"...).
// Dates and time stamps are dates; then SQLite's own affinity rules; booleans and blobs are other.
TipoCampo tipoDeclarado(const QString &declaracao);
// The kind of a type an engine reports (PostgreSQL's columns; SQLite's computed columns, by their first value).
// An unknown type is text: a computed column that is NULL prints as NULL whatever its kind.
TipoCampo tipoInformado(QMetaType tipo);
// The kind of a value by its own type, for values that come without a column.
TipoCampo tipoDoValor(const QVariant &valor);

} // namespace korva::labels
