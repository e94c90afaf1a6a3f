// The Aplipack conveyor: listens for the station and sends one fixed-position text per box, "NO LEIDO" for a box
// whose pre-label it could not read. It expects no answer.
//
//   caixa <pre-label id (7)> <product> <pieces> <kg>   e.g. "caixa 0010004 1003 12 15.25"

#include "CaixaLeitura.h"

using namespace korva::sim;

int main(int argc, char *argv[])
{
    return executarEsteira(argc, argv, perfilAplipack());
}
