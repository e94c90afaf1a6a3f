#pragma once

#include "CatalogoErros.h"
#include "OrdemProducao.h"

#include <optional>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;

// Chooses the order of a box whose line does not take it from the pre-label: the company's default order and the
// orders programmed for the production day, else (and always on an "I" line) the line's active orders by
// priority; of those, the first by priority that the line's shift may produce, with its item for the product. A
// re-labelling line ("RE") searches nothing and finds nothing. ERROR_0006 when no order fits.
ErroCaixa SelecionaOrdemProducao(const ExecucaoEstacao &execucao, DadosCaixa &caixa);

// The line's first active order by priority for the box's product, taken as the box's candidate when there is one.
std::optional<OrdemCandidata> BuscaOrdemPrioridade(const ExecucaoEstacao &execucao, DadosCaixa &caixa);

} // namespace korva::station
