#include "CaixaLeitura.h"

#include <cmath>

namespace korva::sim {

QString leituraDaCaixa(const QStringList &campos)
{
    if (campos.size() != 4)
        return {};
    bool numeros = true;
    const qlonglong produto = campos.at(0).toLongLong(&numeros);
    const qlonglong preEtiqueta = numeros ? campos.at(1).toLongLong(&numeros) : 0;
    const int pecas = numeros ? campos.at(2).toInt(&numeros) : 0;
    const double quilos = numeros ? campos.at(3).toDouble(&numeros) : 0;
    if (!numeros || produto < 0 || produto > 999999999 || preEtiqueta < 0 || preEtiqueta > 9999999999LL || pecas < 0
        || pecas > 99 || quilos < 0)
        return {};
    return QString::number(produto).rightJustified(9, QLatin1Char('0'))
        + QString::number(preEtiqueta).rightJustified(10, QLatin1Char('0')) + QStringLiteral("R10")
        + QString::number(pecas).rightJustified(2, QLatin1Char('0')) + QLatin1Char('%')
        + QString::number(std::llround(quilos * 1000)) + QLatin1Char('g');
}

PerfilEsteira perfilLeitura(const QString &nome, std::function<QString(int n)> falha)
{
    PerfilEsteira perfil;
    perfil.nome = nome;
    perfil.camposCaixa = QStringLiteral("<product> <pre-label> <pieces> <kg>");
    perfil.caixa = leituraDaCaixa;
    perfil.falha = std::move(falha);
    return perfil;
}

PerfilEsteira perfilAplipack()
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
    return perfil;
}

} // namespace korva::sim
