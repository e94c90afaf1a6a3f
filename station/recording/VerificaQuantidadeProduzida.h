#pragma once

namespace korva::station {

struct DadosCaixa;

// Closes the box's order item once its quantity has been produced: boxes counted for an item in units ("U"),
// their weight summed otherwise, against the item's quantity. Holds the item's row for the box's transaction, so
// that two stations recording boxes of one item at once both count each other's.
void VerificaQuantidadeProduzida(const DadosCaixa &caixa);

} // namespace korva::station
