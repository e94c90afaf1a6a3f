#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace korva::labels {

// A date format model of the plant's stored layouts, written for the original server's TO_CHAR on its DATE
// columns, in a Brazilian session. Every element that server accepted for a DATE:
// - numbers: DD, DDD, D (Sunday is 1), MM, Q, W, WW, IW, J, CC, SCC, YYYY, SYYYY, YYY, YY, Y, Y,YYY, IYYY, IYY,
//   IY, I, RR, RRRR, HH, HH12, HH24, MI, SS, SSSSS; each may take the suffix TH (ordinal "5TH"), SP (spelled
//   "FIVE") or SPTH/THSP ("FIFTH"), in English as on that server;
// - names in Portuguese, in the letter case the element is written in: MONTH, MON, DAY, DY, RM (Roman month),
//   AM, PM, A.M., P.M., AD, BC, A.D., B.C., E, EE, YEAR and SYEAR (the year spelled, in English);
// - the Brazilian short and long date and time forms DS, DL and TS, alone or with each other;
// - X (the decimal comma), punctuation and "quoted" text copied, FM switching fill mode on and off, FX accepted.
// Without FM, numbers keep their leading zeros and MONTH, DAY and RM are blank-padded to their longest name.
// Refused as on that server: fractional seconds (FF) and time zones (TZH, TZM, TZR, TZD), which a DATE has not.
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
        // numbers
        Dia,
        DiaAno,
        DiaSemana,
        Mes,
        Trimestre,
        SemanaMes,
        SemanaAno,
        SemanaIso,
        Juliano,
        Seculo,
        SeculoSinal,
        Ano4,
        AnoSinal,
        Ano3,
        Ano2,
        Ano1,
        AnoMilhar,
        AnoIso4,
        AnoIso3,
        AnoIso2,
        AnoIso1,
        Hora12,
        Hora24,
        Minuto,
        Segundo,
        SegundosDia,
        // names
        NomeMes,
        AbreviaturaMes,
        NomeDia,
        AbreviaturaDia,
        MesRomano,
        Meridiano,
        MeridianoPontos,
        Era,
        EraPontos,
        AnoExtenso,
        AnoExtensoSinal,
        Radix
    };
    enum class Caixa { Maiuscula, Inicial, Minuscula };
    enum class Sufixo { Nenhum, Ordinal, Extenso, ExtensoOrdinal };
    struct Elemento
    {
        Tipo tipo = Tipo::Literal;
        QString literal;
        bool fm = false;
        Caixa caixa = Caixa::Maiuscula;
        Sufixo sufixo = Sufixo::Nenhum;
        bool sufixoMinusculo = false;
    };

    static bool numerico(Tipo tipo);
    static void acrescentarForma(ModeloData &resultado, const char16_t *forma);
    QString formatarNumero(const Elemento &elemento, const QDate &data, const QTime &hora) const;

    QList<Elemento> m_elementos;
};

} // namespace korva::labels
