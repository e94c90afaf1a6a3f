#pragma once

#include "Error.h"

namespace korva::station {

// Ends the creation of a reading thread after the operator has already been shown why (a missing scale, a
// station without serial ports): the window stays stopped and shows nothing more.
class AbortoSilencioso : public Error
{
public:
    AbortoSilencioso()
        : Error(QStringLiteral("Operação cancelada."))
    { }
};

} // namespace korva::station
