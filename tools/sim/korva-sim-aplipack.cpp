// The Aplipack conveyor: listens for the station and sends one fixed-position text per box, "NO LEIDO" for a box
// whose pre-label it could not read. It expects no answer.
//
//   caixa <pre-label id (7)> <product> <pieces> <kg>   e.g. "caixa 0010004 1003 12 15.25"

#include "EsteiraSimulada.h"

using namespace korva::sim;

int main(int argc, char *argv[])
{
    PerfilEsteira perfil;
    perfil.nome = QStringLiteral("Aplipack");
    perfil.servidor = true;
    perfil.camposCaixa = QStringLiteral("<pre-label id> <product> <pieces> <kg>");
    // Positions: 3-9 the pre-label id, 11-16 the product, 17-19 a group ending in the pieces, 21-25 the weight.
    perfil.caixa = [](const QStringList &campos) -> QString {
        bool numeros = campos.size() == 4;
        const qlonglong produto = campos.value(1).toLongLong(&numeros);
        const int pecas = numeros ? campos.value(2).toInt(&numeros) : 0;
        const double quilos = numeros ? campos.value(3).toDouble(&numeros) : 0;
        const QString peso = pesoEmCampo(quilos, 5);
        if (!numeros || campos.size() != 4 || campos.first().size() > 7 || produto < 0 || produto > 999999 || pecas < 0
            || pecas > 99 || peso.isEmpty())
            return {};
        return QStringLiteral("01") + campos.first().rightJustified(7, QLatin1Char('0')) + QLatin1Char(' ')
            + QString::number(produto).rightJustified(6, QLatin1Char('0')) + QLatin1Char('0')
            + QString::number(pecas).rightJustified(2, QLatin1Char('0')) + QLatin1Char(' ') + peso;
    };
    perfil.falha = [](int) { return QStringLiteral("NO LEIDO"); };
    return executarEsteira(argc, argv, perfil);
}
