#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// Box numbers: the one rule the reading thread (GeraNumeroCaixa) and the label job (NumerarCaixa) both number with.
namespace korva::labels {

// A number through a numeric picture: "0" a digit with zero fill, "#" an optional digit, "," grouping (printed
// "."), "." the decimal point (printed ","), text between quotes and any other character copied; only the first of
// ";"-separated sections is used.
QString FormatarNumero(double valor, const QString &formato);

struct NumeroCaixa
{
    // The box number; empty when it could not be made.
    QString numero;
    // codigo_fabrica of the line; nullopt when it could not be read.
    std::optional<QString> codigoFabrica;
};

// The next box number of a line: the next value of KORVA_PCP.SQ_NUMERO_CAIXA through the company's
// formato_numero_caixa ("00000000" when empty or when the company has no numbering row), followed, when the
// company's imprime_empresa is 1, by the line's factory code as three digits. Any failure (the sequence, a factory
// code that is not a number) gives an empty number. Statements run on "Data_Base" for the calling thread.
NumeroCaixa GerarNumeroCaixa(double idLinhaProducao);

} // namespace korva::labels
