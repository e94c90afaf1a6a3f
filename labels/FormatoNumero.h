#pragma once

#include "NumeroDecimal.h"

#include <QString>

namespace korva::labels {

// A number format model of the plant's stored layouts, written for the original server's TO_CHAR with the
// numeric characters ",." (D prints a comma, G a point). Every element of that server's number models:
// - digits and punctuation: 9, 0, D, G, the literal point and comma, V (times ten per digit after it), B (blanks
//   where the integer part is zero), EEEE (scientific);
// - signs: S at either end, MI and PR at the end; without them a blank or minus left of the number;
// - currency: $ anywhere, L, C and U first or last (see moeda in the source for the plant's symbols);
// - whole-model forms: RN (Roman numerals), X (hexadecimal, after 0s or FM only), TM, TM9 and TME (shortest text);
// - the FM prefix.
// Without FM the text has a fixed width: one place per element (EEEE four, L and U ten, C three, V and B none)
// plus the sign's place (a blank for a positive number). A value the model cannot hold gives "#" across that
// width.
class ModeloNumero
{
public:
    // Throws korva::Error for an element it does not know or a model the original server refused.
    static ModeloNumero interpretar(const QString &modelo);

    // Throws korva::Error where the original server raised one: a negative value for X.
    QString formatar(const NumeroDecimal &valor) const;
    // Width of the text without FM (and of the "#" of an overflow); -1 for TM, whose text has no fixed width.
    // A scientific text whose exponent needs three digits is one place wider, as on the original server.
    int largura() const;

private:
    enum class Tipo { Fixo, Cientifico, Hexadecimal, Romano, TextoMinimo, TextoMinimoCientifico };
    enum class Sinal { Implicito, SInicio, SFim, MI, PR };
    enum class Moeda { Nenhuma, Local, Iso, Dual };

    QString formatarFixo(const NumeroDecimal &valor) const;
    QString formatarCientifico(const NumeroDecimal &valor) const;
    QString formatarHexadecimal(const NumeroDecimal &valor) const;
    QString formatarRomano(const NumeroDecimal &valor) const;
    QString formatarTextoMinimo(const NumeroDecimal &valor) const;
    // Sign, currency and FM around the digits (which are right-aligned in their places).
    QString completar(const QString &digitos, bool negativo) const;

    Tipo m_tipo = Tipo::Fixo;
    QString m_elementos; // '9', '0', 'D', 'G', ',' and '.', in order; 'X' and '0' for X
    Sinal m_sinal = Sinal::Implicito;
    Moeda m_moeda = Moeda::Nenhuma;
    bool m_moedaNoFim = false;
    bool m_dolar = false;
    bool m_branco = false; // B
    bool m_fm = false;
    bool m_minusculas = false; // rn, x
    int m_decimal = -1; // index of D or '.' in m_elementos, -1 without one
    int m_inteiros = 0; // digit places before the decimal character (for V, all of them)
    int m_casas = 0; // digit places after it
    int m_v = 0; // digits after V
};

} // namespace korva::labels
