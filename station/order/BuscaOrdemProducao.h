#pragma once

#include "CatalogoErros.h"

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;

// Resolves the box's production order and item (from the pre-label when its line says so, else by
// SelecionaOrdemProducao) and loads what the box takes from them: the product's details, lot parameters, weight
// and piece limits, dates, validity, sex, tare and piece control. ERROR_0006 without an order (or without the
// product's details for it), ERROR_0016 for a concluded item.
ErroCaixa BuscaOrdemProducao(const ExecucaoEstacao &execucao, DadosCaixa &caixa);

} // namespace korva::station
