#pragma once

#include "Aliases.h"

#include <QString>
#include <QVariant>

#include <optional>

// Box numbers: the one rule the reading thread (InserirCaixa) and the label job (NumerarCaixa) both number with.
// A box number does not depend on the machine that makes it: the separators are the plant's (Brazilian), never the
// machine's locale.
namespace korva::labels {

// A number written with a numeric picture: "0" a digit, zero when the number has none there; "#" a digit only when
// the number has one; "," anywhere in the whole part groups thousands (written "."); "." the decimal point (written
// ","); text in single or double quotes and any other character copied; ";" ends the picture of positive numbers
// (a second part, when there is one, writes negative numbers without their sign). Digits beyond the picture's come
// before its first digit.
QString FormatarNumero(double valor, const QString &formato);

// A box number from its sequence value: written with the company's picture (blanks around it are not part of it;
// "00000000" when nothing is left), followed by the line's factory code written "000" when the company prints it.
// The factory code is read as a number in C notation, blanks around it ignored; nullopt when it is needed and is
// no number.
std::optional<QString> numeroCaixa(
    double sequencia, const QString &formato, bool imprimeEmpresa, const QString &codigoFabrica);

struct NumeroCaixa
{
    // The box number; empty when it could not be made.
    QString numero;
    // codigo_fabrica of the line; nullopt when it could not be read.
    std::optional<QString> codigoFabrica;
};

// The next box number of a line: the next value of KORVA_PCP.SQ_NUMERO_CAIXA through numeroCaixa with the line
// company's formato_numero_caixa and imprime_empresa (the defaults when the company has no numbering row). Any
// failure (the sequence, a factory code that is not a number) gives an empty number, but a lost connection, which
// throws ConnectionLost.
// Statements run on the given database name (a label job's own) for the calling thread.
NumeroCaixa GerarNumeroCaixa(double idLinhaProducao, const QString &alias = db::DataBase);

} // namespace korva::labels
