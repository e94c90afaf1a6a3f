// The WR Automação conveyor: connects to the station and sends the read string of each box, "NO READ" for a box
// whose pre-label it could not read; prints what the station answers (only a broken cycle's "500: ...").
//
//   caixa <product> <pre-label> <pieces> <kg>   e.g. "caixa 1003 40004 12 12.45"

#include "CaixaLeitura.h"

using namespace korva::sim;

int main(int argc, char *argv[])
{
    return executarEsteira(
        argc, argv, perfilLeitura(QStringLiteral("WR Automação"), [](int) { return QStringLiteral("NO READ"); }));
}
