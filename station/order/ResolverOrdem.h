#pragma once

#include "CatalogoErros.h"

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;

// The box's line process and origin, its production order (BuscaOrdemProducao) and the stock room it enters:
// the selected process's, else the line's production stock room, else its order's.
ErroCaixa ResolverOrdem(const ExecucaoEstacao &execucao, DadosCaixa &caixa);

} // namespace korva::station
