#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace korva::station {

// A number written with a numeric picture: "0" a digit, zero when the number has none there; "#" a digit only when
// the number has one; "," anywhere in the whole part groups thousands; "." the decimal point; text in single or
// double quotes and any other character copied; ";" ends the picture of positive numbers (a second part, when
// there is one, writes negative numbers without their sign). Digits beyond the picture's come before its first
// digit. Separators are the locale's.
QString formatarPicture(double valor, const QString &picture, const QLocale &local = QLocale());

// A box number from its sequence value: written with the company's picture ("00000000" when it has none),
// followed by the line's factory code written "000" when the company prints it. Empty when the factory code is
// needed and is no number.
std::optional<QString> numeroCaixa(
    double sequencia, const QString &formato, bool imprimeEmpresa, const QString &codigoFabrica);

// The next box number of a line, from the sequence of box numbers and the line company's numbering; empty on any
// failure.
QString GeraNumeroCaixa(qint64 linha);

} // namespace korva::station
