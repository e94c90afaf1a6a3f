#pragma once

namespace korva::station {

struct DadosCaixa;

// The label layout of the box: its order item's (the reprocessing layout on a reprocessing line when the company
// asks for one), else its product material's, which gives 0 when that layout is inactive. A re-labelling line
// ("RE") takes the material's.
double BuscaLayout(const DadosCaixa &caixa);

} // namespace korva::station
