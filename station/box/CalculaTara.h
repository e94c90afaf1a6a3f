#pragma once

namespace korva::station {

struct DadosCaixa;

// The box's tare from its product's packaging, its order item's tares and its pieces: with a plastic wrap the
// outer box is not on the scale; a product weighed hanging ("CCO") adds its trolley and, when it uses one, its hook
// (the product's tare when it has one, else the company's). Nothing but zeros without the product's details.
void CalculaTara(DadosCaixa &caixa);

} // namespace korva::station
