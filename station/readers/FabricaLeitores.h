#pragma once

#include "LeitorCaixa.h"

#include <memory>

namespace korva::station {

struct ContextoEstacao;
struct ExecucaoEstacao;

// The reader for the run's supplier, on the window's receive fields. The line "TODAS" settles its supplier here,
// because the supplier picks the reader.
std::unique_ptr<LeitorCaixa> criarLeitorFornecedor(ExecucaoEstacao &execucao, ContextoEstacao &contexto);

} // namespace korva::station
