#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace korva::labels {

// The original server's text functions that the classic layouts were written for, with its NULL rules: an empty
// text is NULL, and each function gives NULL for a NULL argument. std::nullopt stands for NULL.
using TextoServidor = std::optional<QString>;

// NULL for an empty text.
TextoServidor textoServidor(const QString &texto);
// Whether a value read from either engine is NULL on the original server (SQL NULL or empty text).
bool valorNulo(const QVariant &valor);

// RPAD(texto, largura): blank-filled on the right to `largura` characters, or cut to them. NULL when the width
// is NULL or below 1. Throws korva::Error for a width that is not a number.
TextoServidor rpad(const TextoServidor &texto, const QVariant &largura);
// TRIM(texto): blanks removed at both ends.
TextoServidor trim(const TextoServidor &texto);
// TO_CHAR(numero, formato, 'NLS_NUMERIC_CHARACTERS='',.'''). Throws korva::Error for an unknown format element
// or a value that is not a number.
TextoServidor toCharNumero(const QVariant &valor, const QVariant &formato);
// TO_CHAR(data, formato). Throws korva::Error for an unknown format element or a value that is not a date.
TextoServidor toCharData(const QVariant &valor, const QVariant &formato);

} // namespace korva::labels
