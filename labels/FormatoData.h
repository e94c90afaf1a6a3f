#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace korva::labels {

// A date format model of the plant's stored layouts, written for the original server's TO_CHAR: DD, MM, YYYY,
// YYY, YY, Y, RR, RRRR, HH, HH12, HH24, MI, SS, MONTH, MON, DAY, DY (names in Portuguese, in the letter case the
// element is written in), punctuation and "quoted" text copied, FM switching fill mode on and off. Without FM,
// numbers keep their leading zeros and MONTH and DAY are blank-padded to the longest name.
class ModeloData
{
public:
    // Throws korva::Error for an element it does not know or an unclosed quote.
    static ModeloData interpretar(const QString &modelo);

    // Throws korva::Error for a year the original server could not hold (before 1 or after 9999).
    QString formatar(const QDateTime &momento) const;

private:
    enum class Tipo {
        Literal,
        Dia,
        Mes,
        Ano4,
        Ano3,
        Ano2,
        Ano1,
        Hora12,
        Hora24,
        Minuto,
        Segundo,
        NomeMes,
        AbreviaturaMes,
        NomeDia,
        AbreviaturaDia
    };
    enum class Caixa { Maiuscula, Inicial, Minuscula };
    struct Elemento
    {
        Tipo tipo = Tipo::Literal;
        QString literal;
        bool fm = false;
        Caixa caixa = Caixa::Maiuscula;
    };

    QList<Elemento> m_elementos;
};

} // namespace korva::labels
