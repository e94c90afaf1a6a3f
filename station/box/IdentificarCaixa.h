#pragma once

#include "CatalogoErros.h"

namespace korva::station {

struct DadosCaixa;

// Who the box is: its product and pre-label from the read string, that the pre-label exists and has not been used
// for a box yet, its line (active, automated, the user's), whether it is a sample still to be collected, and the
// SIF of its company. Takes the pre-label's row for the box's transaction, so that a station reading the same
// pre-label at the same time waits for this box's outcome. The error of the first check that fails.
ErroCaixa IdentificarCaixa(DadosCaixa &caixa);

} // namespace korva::station
