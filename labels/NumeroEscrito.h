#pragma once

#include <QString>

namespace korva::labels {

// Numbers written out as the original server's format models write them: Roman numerals (RN, RM), and the
// spelled and ordinal forms of the SP, TH and YEAR date elements, which that server always wrote in English,
// whatever the session's language. All in upper case.

// 1 to 3999; empty outside.
QString romano(int valor);
// "TWO THOUSAND TWENTY-FOUR"; 0 is "ZERO".
QString porExtenso(qint64 valor);
// "TWO THOUSAND TWENTY-FOURTH".
QString porExtensoOrdinal(qint64 valor);
// "ST", "ND", "RD" or "TH" for the number's last digits.
QString sufixoOrdinal(qint64 valor);
// A year as that server's YEAR spells it: "TWENTY TWENTY-FOUR", "NINETEEN HUNDRED", "TWO THOUSAND FIVE".
QString anoPorExtenso(int ano);

} // namespace korva::labels
