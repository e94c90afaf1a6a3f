#include "GravaCaixa.h"

#include "DadosCaixa.h"
#include "SaidaCiclo.h"

namespace korva::station {

void GravaCaixa(const ExecucaoEstacao &, DadosCaixa &caixa, SaidaCiclo &saida, int, const QString &numeroCaixa)
{
    if (caixa.leitura.FCodigoProduto.trimmed().isEmpty())
        return;
    // The label job is not part of this station yet: the operator's log says so for every recorded box.
    saida.log(QStringLiteral("Caixa %1 gravada sem etiqueta: a impressão de etiquetas ainda não está disponível.")
                  .arg(numeroCaixa));
}

} // namespace korva::station
