#pragma once

#include <QString>
#include <QStringList>

namespace korva::sim {

// The station's read string from "<product> <pre-label> <pieces> <kg>": product (9 digits), pre-label (10),
// "R1", a filler, the pieces (2), "%", the grams and "g". Empty when the fields do not fit.
QString leituraDaCaixa(const QStringList &campos);

} // namespace korva::sim
