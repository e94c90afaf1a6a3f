/*
 * Cuts a read string into its fixed-position fields and turns a field into a number: numeroDoCampo
 * reads it as a decimal, inteiroDoCampo takes only whole values, and emGramas brings kilograms to
 * the gram.
 */
#include "SepararLeitura.h"

#include "LeituraNumero.h"

#include <cmath>

namespace korva::station {

CamposLeitura SepararLeitura(const QString &leitura)
{
    CamposLeitura campos;
    campos.codigoProduto = leitura.mid(0, 9);
    campos.preEtiqueta = leitura.mid(9, 10);
    campos.temperatura = leitura.mid(19, 1);
    campos.tipoLinha = leitura.mid(20, 1);
    campos.pecas = leitura.mid(22, 2);
    campos.peso = leitura.mid(25);
    // Only the first "g" goes, so "20450g" gives "20450".
    const qsizetype g = campos.peso.indexOf(QLatin1Char('g'));
    if (g >= 0)
        campos.peso.remove(g, 1);
    return campos;
}

std::optional<double> numeroDoCampo(const QString &campo)
{
    long double valor = 0;
    if (!peripherals::lerNumero(campo, peripherals::separadorDecimalLocal(), valor))
        return std::nullopt;
    return double(valor);
}

std::optional<qint64> inteiroDoCampo(const QString &campo)
{
    const std::optional<double> valor = numeroDoCampo(campo);
    // Past 9e15 a double no longer holds each whole number exactly, so larger values are refused.
    if (!valor || std::trunc(*valor) != *valor || std::abs(*valor) > 9.0e15)
        return std::nullopt;
    return qint64(*valor);
}

double emGramas(double quilos)
{
    // Binary noise below the ninth decimal goes first, so that 20.4505 kept as 20.45049999... rounds up as the
    // decimal value does.
    const double limpo = std::round(quilos * 1000.0 * 1.0e6) / 1.0e6;
    // E.g. 20.4505 kg: limpo is 20450.5, which rounds to 20451, giving 20.451.
    return std::round(limpo) / 1000.0;
}

} // namespace korva::station
