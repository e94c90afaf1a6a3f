#include "LeituraNumero.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <string>

namespace korva::peripherals {

bool lerNumero(QStringView texto, QChar separadorDecimal, long double &valor)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio) == QLatin1Char(' '))
        ++inicio;
    while (fim > inicio && texto.at(fim - 1) == QLatin1Char(' '))
        --fim;

    // Rebuilt in the C form that from_chars reads, whatever the process locale.
    std::string c;
    c.reserve(std::size_t(fim - inicio));
    bool negativo = false;
    qsizetype i = inicio;
    if (i < fim && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+')))
        negativo = texto.at(i++) == QLatin1Char('-');
    int digitos = 0;
    bool separador = false;
    for (; i < fim; ++i) {
        const QChar ch = texto.at(i);
        if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            c.push_back(char(ch.unicode()));
            ++digitos;
        } else if (ch == separadorDecimal && !separador) {
            c.push_back('.');
            separador = true;
        } else {
            break;
        }
    }
    if (digitos == 0)
        return false;
    if (i < fim && (texto.at(i) == QLatin1Char('e') || texto.at(i) == QLatin1Char('E'))) {
        c.push_back('e');
        ++i;
        if (i < fim && (texto.at(i) == QLatin1Char('-') || texto.at(i) == QLatin1Char('+')))
            c.push_back(char(texto.at(i++).unicode()));
        int expoente = 0;
        for (; i < fim && texto.at(i) >= QLatin1Char('0') && texto.at(i) <= QLatin1Char('9'); ++i, ++expoente)
            c.push_back(char(texto.at(i).unicode()));
        if (expoente == 0)
            return false;
    }
    if (i != fim)
        return false;

    long double lido = 0;
    const auto [fimLido, erro] = std::from_chars(c.data(), c.data() + c.size(), lido, std::chars_format::general);
    if (erro != std::errc() || fimLido != c.data() + c.size() || !std::isfinite(lido))
        return false;
    valor = negativo ? -lido : lido;
    return true;
}

QChar separadorDecimalLocal()
{
    const QString ponto = QLocale().decimalPoint();
    return ponto.isEmpty() ? QLatin1Char('.') : ponto.at(0);
}

} // namespace korva::peripherals
