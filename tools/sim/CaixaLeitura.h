#pragma once

#include "EsteiraSimulada.h"

#include <QString>
#include <QStringList>

namespace korva::sim {

// The station's read string from "<product> <pre-label> <pieces> <kg>": product (9 digits), pre-label (10),
// "R1", a filler, the pieces (2), "%", the grams and "g". Empty when the fields do not fit.
QString leituraDaCaixa(const QStringList &campos);

// A conveyor that connects to the station and sends read strings (Torfresma, WR Automação), with its failure
// marker.
PerfilEsteira perfilLeitura(const QString &nome, std::function<QString(int n)> falha);

// The Aplipack conveyor: listens for the station; "caixa <pre-label id (7)> <product> <pieces> <kg>", "NO LEIDO" for
// a box whose pre-label it could not read.
PerfilEsteira perfilAplipack();

} // namespace korva::sim
