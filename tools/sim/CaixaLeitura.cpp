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

} // namespace korva::sim
