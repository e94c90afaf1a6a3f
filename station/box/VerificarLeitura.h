#pragma once

#include "CatalogoErros.h"

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;

// The weight and the pieces of the read string: a weight that is no number or not above 0 is no weight; pieces
// that are no number (and, on an Asuan conveyor, "00") are no pieces.
ErroCaixa VerificarLeitura(const ExecucaoEstacao &execucao, DadosCaixa &caixa);

} // namespace korva::station
