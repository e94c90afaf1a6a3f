#include "VerificarCaixa.h"

#include "Error.h"

namespace korva::station {

void VerificarCaixa(const ExecucaoEstacao &, DadosCaixa &, SaidaCiclo &)
{
    // A box that cannot be checked must not pass silently: this ends the run with an error row.
    throw Error(QStringLiteral("A verificação e a gravação de caixas não estão disponíveis nesta estação."));
}

} // namespace korva::station
