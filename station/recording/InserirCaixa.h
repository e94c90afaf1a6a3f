#pragma once

#include "CatalogoErros.h"

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// Records a checked box inside its transaction: its id, movement species and number, the lot-entry row, the order
// item closed when its quantity is produced, and the automatic-production row "Gerado Lote Entrada". A box whose
// number cannot be generated is refused (ERROR_9999) and nothing of it stays.
ErroCaixa InserirCaixa(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida);

} // namespace korva::station
