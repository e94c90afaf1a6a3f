#pragma once

#include <QChar>
#include <QStringView>

namespace korva::peripherals {

// Reads text as a number the way scale fields and box numbers are read: blanks before and after it, none inside;
// an optional sign, digits with at most one decimal separator, an optional exponent. Anything else, an empty
// text or a value out of range gives false and leaves valor alone.
bool lerNumero(QStringView texto, QChar separadorDecimal, long double &valor);

// The decimal separator of the locale in force (QLocale's default).
QChar separadorDecimalLocal();

} // namespace korva::peripherals
