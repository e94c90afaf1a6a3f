#include "NumeroEscrito.h"

#include <QStringList>

#include <array>

namespace korva::labels {

namespace {

const std::array<const char *, 20> unidades
    = { "ZERO", "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT", "NINE", "TEN", "ELEVEN", "TWELVE",
          "THIRTEEN", "FOURTEEN", "FIFTEEN", "SIXTEEN", "SEVENTEEN", "EIGHTEEN", "NINETEEN" };
const std::array<const char *, 10> dezenas
    = { "", "", "TWENTY", "THIRTY", "FORTY", "FIFTY", "SIXTY", "SEVENTY", "EIGHTY", "NINETY" };

// 1 to 999.
QString centenas(int valor)
{
    QStringList partes;
    if (valor >= 100) {
        partes << QString::fromLatin1(unidades[valor / 100]) << QStringLiteral("HUNDRED");
        valor %= 100;
    }
    if (valor >= 20) {
        QString dezena = QString::fromLatin1(dezenas[valor / 10]);
        if (valor % 10)
            dezena += u'-' + QString::fromLatin1(unidades[valor % 10]);
        partes << dezena;
    } else if (valor > 0) {
        partes << QString::fromLatin1(unidades[valor]);
    }
    return partes.join(u' ');
}

} // namespace

QString romano(int valor)
{
    if (valor < 1 || valor > 3999)
        return {};
    static const std::array<std::pair<int, const char *>, 13> simbolos
        = { { { 1000, "M" }, { 900, "CM" }, { 500, "D" }, { 400, "CD" }, { 100, "C" }, { 90, "XC" }, { 50, "L" },
            { 40, "XL" }, { 10, "X" }, { 9, "IX" }, { 5, "V" }, { 4, "IV" }, { 1, "I" } } };
    QString saida;
    for (const auto &[peso, simbolo] : simbolos) {
        while (valor >= peso) {
            saida += QLatin1String(simbolo);
            valor -= peso;
        }
    }
    return saida;
}

QString porExtenso(qint64 valor)
{
    if (valor == 0)
        return QStringLiteral("ZERO");
    QString sinal;
    quint64 resto = valor < 0 ? quint64(0) - quint64(valor) : quint64(valor);
    if (valor < 0)
        sinal = QStringLiteral("MINUS ");
    static const std::array<const char *, 7> escalas
        = { "", "THOUSAND", "MILLION", "BILLION", "TRILLION", "QUADRILLION", "QUINTILLION" };
    QStringList partes;
    for (int escala = 0; resto > 0; ++escala, resto /= 1000) {
        const int grupo = int(resto % 1000);
        if (grupo == 0)
            continue;
        QString texto = centenas(grupo);
        if (escala > 0)
            texto += u' ' + QString::fromLatin1(escalas[escala]);
        partes.prepend(texto);
    }
    return sinal + partes.join(u' ');
}

QString porExtensoOrdinal(qint64 valor)
{
    QString texto = porExtenso(valor);
    // Only the last word turns ordinal: TWENTY-ONE becomes TWENTY-FIRST.
    const qsizetype inicio = qMax(texto.lastIndexOf(u' '), texto.lastIndexOf(u'-')) + 1;
    const QString palavra = texto.mid(inicio);
    static const std::array<std::pair<const char *, const char *>, 7> irregulares
        = { { { "ONE", "FIRST" }, { "TWO", "SECOND" }, { "THREE", "THIRD" }, { "FIVE", "FIFTH" }, { "EIGHT", "EIGHTH" },
            { "NINE", "NINTH" }, { "TWELVE", "TWELFTH" } } };
    for (const auto &[cardinal, ordinal] : irregulares) {
        if (palavra == QLatin1String(cardinal))
            return texto.left(inicio) + QLatin1String(ordinal);
    }
    if (palavra.endsWith(u'Y'))
        return texto.left(texto.size() - 1) + QStringLiteral("IETH");
    return texto + QStringLiteral("TH");
}

QString sufixoOrdinal(qint64 valor)
{
    const qint64 absoluto = valor < 0 ? -(valor % 100) : valor % 100;
    if (absoluto >= 11 && absoluto <= 13)
        return QStringLiteral("TH");
    switch (absoluto % 10) {
    case 1:
        return QStringLiteral("ST");
    case 2:
        return QStringLiteral("ND");
    case 3:
        return QStringLiteral("RD");
    default:
        return QStringLiteral("TH");
    }
}

QString anoPorExtenso(int ano)
{
    const int seculo = ano / 100;
    const int resto = ano % 100;
    // Whole thousands and their first nine years are said as numbers: TWO THOUSAND, TWO THOUSAND FIVE.
    if (seculo == 0 || (seculo % 10 == 0 && resto < 10))
        return porExtenso(ano);
    if (resto == 0)
        return porExtenso(seculo) + QStringLiteral(" HUNDRED");
    return porExtenso(seculo) + u' ' + porExtenso(resto);
}

} // namespace korva::labels
