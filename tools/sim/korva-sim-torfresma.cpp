// The Torfresma conveyor: connects to the station and sends the read string of each box, "ERRO1" to "ERRO4" for a
// box it failed on; prints the station's answers ("200: Transação OK", "400: ...", "500: ...").
//
//   caixa <product> <pre-label> <pieces> <kg>   e.g. "caixa 1005 30004 12 10.4"
//   falha 3                                      sends "ERRO3"

#include "CaixaLeitura.h"

#include <algorithm>

using namespace korva::sim;

int main(int argc, char *argv[])
{
    return executarEsteira(argc, argv, perfilLeitura(QStringLiteral("Torfresma"), [](int n) {
        return QStringLiteral("ERRO%1").arg(std::clamp(n, 1, 4));
    }));
}
