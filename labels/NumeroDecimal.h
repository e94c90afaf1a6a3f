#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QVariant>

#include <optional>

namespace korva::labels {

// A number as decimal digits, the way the original server held it: 2.345 is the digits 2345, not the nearest
// binary double, so rounding it to two places gives 2.35 on every engine.
//
// Value = 0.d1d2d3... x 10^ponto: "digitos" are the significant digits without leading or trailing zeros (empty
// for zero) and "ponto" says how many of them stand before the decimal point (negative or beyond the digits
// when zeros fill the gap).
class NumeroDecimal
{
public:
    NumeroDecimal() = default;

    // Decimal text: blanks around it, an optional sign, digits with at most one point, an optional exponent;
    // also "NaN" and "Infinity" as PostgreSQL's numeric writes them. nullopt for anything else.
    static std::optional<NumeroDecimal> deTexto(QStringView texto);
    // The shortest decimal text that reads back as the same double (2.345 stays 2.345).
    static NumeroDecimal deDouble(double valor);
    // A value as the engines return it: integers, doubles, or text holding a decimal. nullopt for other types
    // and for text that is not a number; a NULL value is not a number either.
    static std::optional<NumeroDecimal> deValor(const QVariant &valor);

    bool negativo() const { return m_negativo; }
    bool zero() const { return m_finito && m_digitos.isEmpty(); }
    bool finito() const { return m_finito; }
    const QByteArray &digitos() const { return m_digitos; }
    int ponto() const { return m_ponto; }

    // Rounded half away from zero to `casas` places after the point (negative: to tens, hundreds...). The sign
    // is kept when the result is zero, as the original server printed "-0,00" for -0.001.
    NumeroDecimal arredondado(int casas) const;
    // Multiplied by 10^casas (negative: divided).
    NumeroDecimal deslocado(int casas) const;
    // Digits of the integer part, without leading zeros (empty for a value below one).
    QByteArray parteInteira() const;
    // Exactly `casas` digits after the point (the value is expected rounded to them).
    QByteArray parteFracionaria(int casas) const;
    // Significant digits before the point; 0 below one.
    int digitosInteiros() const { return m_digitos.isEmpty() ? 0 : qMax(0, m_ponto); }

private:
    void normalizar();

    bool m_negativo = false;
    bool m_finito = true;
    QByteArray m_digitos;
    int m_ponto = 0;
};

} // namespace korva::labels
