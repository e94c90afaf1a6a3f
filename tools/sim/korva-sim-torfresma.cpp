// The Torfresma conveyor: connects to the station and sends the read string of each box, "ERRO1" to "ERRO4" for a
// box it failed on; prints the station's answers ("200: Transação OK", "400: ...", "500: ...").
//
//   caixa <product> <pre-label> <pieces> <kg>   e.g. "caixa 1002 30004 12 15.25"
//   falha 3                                      sends "ERRO3"

#include "CaixaLeitura.h"
#include "EsteiraSimulada.h"

#include <algorithm>

using namespace korva::sim;

int main(int argc, char *argv[])
{
    PerfilEsteira perfil;
    perfil.nome = QStringLiteral("Torfresma");
    perfil.camposCaixa = QStringLiteral("<product> <pre-label> <pieces> <kg>");
    perfil.caixa = leituraDaCaixa;
    perfil.falha = [](int n) { return QStringLiteral("ERRO%1").arg(std::clamp(n, 1, 4)); };
    return executarEsteira(argc, argv, perfil);
}
