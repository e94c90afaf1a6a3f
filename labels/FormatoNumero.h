#pragma once

#include "NumeroDecimal.h"

#include <QString>

namespace korva::labels {

// A number format model of the plant's stored layouts, written for the original server's TO_CHAR with the
// numeric characters ",." (D prints a comma, G a point). Elements: 9, 0, D, G, the literal point and comma,
// the FM prefix, S at either end, MI and PR at the end. Without FM the text has a fixed width: one place per
// element plus the sign's place (a blank for a positive number). A value with more integer digits than the
// model has gives "#" across that width.
class ModeloNumero
{
public:
    // Throws korva::Error for an element it does not know or a model the original server refused.
    static ModeloNumero interpretar(const QString &modelo);

    QString formatar(const NumeroDecimal &valor) const;
    // Width of the text without FM (and of the "#" of an overflow).
    int largura() const;

private:
    enum class Sinal { Implicito, SInicio, SFim, MI, PR };

    QString m_elementos; // '9', '0', 'D', 'G', ',' and '.', in order
    Sinal m_sinal = Sinal::Implicito;
    bool m_fm = false;
    int m_decimal = -1; // index of D or '.' in m_elementos, -1 without one
    int m_inteiros = 0; // digit places before the decimal character
    int m_casas = 0; // digit places after it
};

} // namespace korva::labels
