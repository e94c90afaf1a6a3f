#pragma once

#include "CatalogoErros.h"

namespace korva::station {

struct DadosCaixa;

// The box against its order item: pieces within the item's limits, the net weight (read weight less the tare)
// within the weight limits, both bounds included, or, for a standard-weight product, its standard weight (fixed,
// "A", or within its variation, "V"); with piece control, no more pieces than the raw material that entered the
// order allows.
ErroCaixa VerificarLimites(DadosCaixa &caixa);

} // namespace korva::station
