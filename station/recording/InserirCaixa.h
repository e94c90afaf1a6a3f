#pragma once

#include "CatalogoErros.h"

#include <QtGlobal>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// Records a checked box inside its transaction: its id, movement species and number, the lot-entry row, the order
// item closed when its quantity is produced, and the automatic-production row "Gerado Lote Entrada". A box whose
// number cannot be generated is refused (ERROR_9999) and nothing of it stays.
ErroCaixa InserirCaixa(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida);

// True when the box recorded under idLoteEntrada is there: what a COMMIT lost with its connection left behind.
bool LoteEntradaGravado(qint64 idLoteEntrada);

} // namespace korva::station
