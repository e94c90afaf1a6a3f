#pragma once

#include "CatalogoErros.h"

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// Lot separation and sampling of a checked box, inside its transaction and before it is recorded: only for an
// order whose slaughter destination asks for it, and not for a sample pre-label already collected.
ErroCaixa SepararLote(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida);

} // namespace korva::station
