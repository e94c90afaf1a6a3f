// The number models that are not a fixed row of digit places: EEEE, X, RN and TM.

#include "FormatoNumero.h"

#include "NumeroEscrito.h"

#include "Error.h"

namespace korva::labels {

namespace {

// "E+03": at least two exponent digits.
QString expoente(int valor)
{
    return (valor < 0 ? QStringLiteral("E-") : QStringLiteral("E+"))
        + QStringLiteral("%1").arg(qAbs(valor), 2, 10, QLatin1Char('0'));
}

QString semBrancos(const QString &texto, bool fm)
{
    return fm ? texto.trimmed() : texto;
}

} // namespace

QString ModeloNumero::formatarCientifico(const NumeroDecimal &valor) const
{
    const QString estouro(largura(), u'#');
    if (!valor.finito())
        return estouro;
    // One digit before the decimal character: the mantissa is the value over 10^e, rounded to the model's places.
    int e = valor.zero() ? 0 : valor.ponto() - 1;
    NumeroDecimal mantissa = valor.deslocado(-e).arredondado(m_casas);
    if (mantissa.digitosInteiros() > 1) {
        ++e;
        mantissa = valor.deslocado(-e).arredondado(m_casas);
    }
    if (qAbs(e) > 999)
        return estouro;

    QString digitos(m_elementos.size(), u' ');
    const QByteArray inteira = mantissa.parteInteira();
    digitos[m_inteiros - 1] = inteira.isEmpty() ? QLatin1Char('0') : QLatin1Char(inteira.at(0));
    if (m_decimal >= 0) {
        digitos[m_decimal] = m_elementos[m_decimal] == u'D' ? u',' : u'.';
        const QByteArray fracao = mantissa.parteFracionaria(m_casas);
        for (int casa = 0; casa < m_casas; ++casa)
            digitos[m_decimal + 1 + casa] = QLatin1Char(fracao.at(casa));
    }
    return completar(digitos + expoente(e), valor.negativo());
}

QString ModeloNumero::formatarHexadecimal(const NumeroDecimal &valor) const
{
    const int casas = int(m_elementos.size());
    const QString estouro(casas + 1, u'#');
    if (!valor.finito())
        return estouro;
    const NumeroDecimal inteiro = valor.arredondado(0);
    if (inteiro.negativo() && !inteiro.zero())
        throw Error(QStringLiteral("O formato hexadecimal \"%1\" não aceita o número negativo.").arg(m_elementos));
    QByteArray decimal = inteiro.parteInteira();
    // Each hexadecimal place holds at most log10(16) < 1.21 decimal digits: a longer value cannot fit.
    if (decimal.size() > casas * 121 / 100 + 1)
        return estouro;

    QString hexa;
    while (!decimal.isEmpty()) {
        QByteArray quociente;
        int resto = 0;
        for (const char c : std::as_const(decimal)) {
            resto = resto * 10 + (c - '0');
            if (!quociente.isEmpty() || resto >= 16)
                quociente.append(char('0' + resto / 16));
            resto %= 16;
        }
        hexa.prepend(QLatin1Char("0123456789ABCDEF"[resto]));
        decimal = quociente;
    }
    if (hexa.isEmpty())
        hexa = QStringLiteral("0");
    if (hexa.size() > casas)
        return estouro;
    if (m_minusculas)
        hexa = hexa.toLower();
    const QChar preenchimento = m_elementos.startsWith(u'0') ? u'0' : u' ';
    return semBrancos(u' ' + hexa.rightJustified(casas, preenchimento), m_fm);
}

QString ModeloNumero::formatarRomano(const NumeroDecimal &valor) const
{
    const QString estouro(largura(), u'#');
    if (!valor.finito())
        return estouro;
    const NumeroDecimal inteiro = valor.arredondado(0);
    const QByteArray digitos = inteiro.parteInteira();
    if (inteiro.negativo() || digitos.isEmpty() || digitos.size() > 4)
        return estouro;
    QString texto = romano(digitos.toInt());
    if (texto.isEmpty())
        return estouro;
    if (m_minusculas)
        texto = texto.toLower();
    return semBrancos(texto.rightJustified(largura()), m_fm);
}

QString ModeloNumero::formatarTextoMinimo(const NumeroDecimal &valor) const
{
    if (!valor.finito())
        return QStringLiteral("#");
    const QString sinal = valor.negativo() && !valor.zero() ? QStringLiteral("-") : QString();
    const QByteArray &digitos = valor.digitos();
    const QString cientifico = valor.zero() ? QStringLiteral("0") + expoente(0)
                                            : sinal + QLatin1Char(digitos.at(0))
            + (digitos.size() > 1 ? u',' + QString::fromLatin1(digitos.mid(1)) : QString())
            + expoente(valor.ponto() - 1);
    if (m_tipo == Tipo::TextoMinimoCientifico)
        return cientifico;
    if (valor.zero())
        return QStringLiteral("0");
    // Fixed notation unless it would pass 64 characters; no zero before the decimal comma (",5").
    const qint64 casas = qMax<qint64>(0, qint64(digitos.size()) - valor.ponto());
    const qint64 tamanho = sinal.size() + qMax(0, valor.ponto()) + (casas > 0 ? casas + 1 : 0);
    if (tamanho > 64)
        return cientifico;
    QString texto = sinal + QString::fromLatin1(valor.parteInteira());
    if (casas > 0)
        texto += u',' + QString::fromLatin1(valor.parteFracionaria(int(casas)));
    return texto;
}

} // namespace korva::labels
