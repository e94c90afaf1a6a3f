// The WR Automação conveyor: connects to the station and sends the read string of each box, "NO READ" for a box
// whose pre-label it could not read; prints what the station answers (only a broken cycle's "500: ...").
//
//   caixa <product> <pre-label> <pieces> <kg>   e.g. "caixa 1001 40004 12 15.25"

#include "CaixaLeitura.h"
#include "EsteiraSimulada.h"

using namespace korva::sim;

int main(int argc, char *argv[])
{
    PerfilEsteira perfil;
    perfil.nome = QStringLiteral("WR Automação");
    perfil.camposCaixa = QStringLiteral("<product> <pre-label> <pieces> <kg>");
    perfil.caixa = leituraDaCaixa;
    perfil.falha = [](int) { return QStringLiteral("NO READ"); };
    return executarEsteira(argc, argv, perfil);
}
