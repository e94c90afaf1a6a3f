#include "NumeroDecimal.h"

#include <charconv>
#include <cmath>

namespace korva::labels {

namespace {

// Far beyond any number the plant's columns hold (the original server's numbers stop at 10^126); keeps the digit
// strings a wild exponent would ask for small.
constexpr int limiteExpoente = 10000;

} // namespace

void NumeroDecimal::normalizar()
{
    qsizetype inicio = 0;
    while (inicio < m_digitos.size() && m_digitos.at(inicio) == '0')
        ++inicio;
    m_digitos.remove(0, inicio);
    m_ponto -= int(inicio);
    qsizetype fim = m_digitos.size();
    while (fim > 0 && m_digitos.at(fim - 1) == '0')
        --fim;
    m_digitos.truncate(fim);
    if (m_digitos.isEmpty())
        m_ponto = 0;
    m_ponto = qBound(-limiteExpoente, m_ponto, limiteExpoente);
}

std::optional<NumeroDecimal> NumeroDecimal::deTexto(QStringView texto)
{
    texto = texto.trimmed();
    NumeroDecimal numero;
    qsizetype i = 0;
    if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
        numero.m_negativo = texto[i] == u'-';
        ++i;
    }
    const QStringView resto = texto.mid(i);
    if (resto.compare(u"NaN", Qt::CaseInsensitive) == 0 || resto.compare(u"Infinity", Qt::CaseInsensitive) == 0
        || resto.compare(u"inf", Qt::CaseInsensitive) == 0) {
        numero.m_finito = false;
        return numero;
    }

    bool algumDigito = false;
    bool depoisDoPonto = false;
    int ponto = 0;
    for (; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c.isDigit() && c.unicode() < 128) {
            numero.m_digitos.append(char(c.unicode()));
            algumDigito = true;
            if (!depoisDoPonto)
                ++ponto;
        } else if (c == u'.' && !depoisDoPonto) {
            depoisDoPonto = true;
        } else {
            break;
        }
    }
    if (!algumDigito)
        return std::nullopt;

    if (i < texto.size() && (texto[i] == u'e' || texto[i] == u'E')) {
        ++i;
        bool negativo = false;
        if (i < texto.size() && (texto[i] == u'-' || texto[i] == u'+')) {
            negativo = texto[i] == u'-';
            ++i;
        }
        qint64 expoente = 0;
        bool digitosExpoente = false;
        for (; i < texto.size() && texto[i].isDigit() && texto[i].unicode() < 128; ++i) {
            expoente = qMin<qint64>(expoente * 10 + (texto[i].unicode() - '0'), 10 * qint64(limiteExpoente));
            digitosExpoente = true;
        }
        if (!digitosExpoente)
            return std::nullopt;
        ponto = int(qBound<qint64>(
            -2 * qint64(limiteExpoente), ponto + (negativo ? -expoente : expoente), 2 * qint64(limiteExpoente)));
    }
    if (i != texto.size())
        return std::nullopt;

    numero.m_ponto = ponto;
    numero.normalizar();
    return numero;
}

NumeroDecimal NumeroDecimal::deDouble(double valor)
{
    if (!std::isfinite(valor)) {
        NumeroDecimal numero;
        numero.m_finito = false;
        numero.m_negativo = valor < 0;
        return numero;
    }
    char texto[64];
    const auto fim = std::to_chars(texto, texto + sizeof texto, valor).ptr;
    return *deTexto(QString::fromLatin1(texto, fim - texto));
}

std::optional<NumeroDecimal> NumeroDecimal::deValor(const QVariant &valor)
{
    if (valor.isNull())
        return std::nullopt;
    switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return deDouble(valor.toDouble());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return deTexto(QString::number(valor.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return deTexto(QString::number(valor.toULongLong()));
    case QMetaType::Bool:
        return deTexto(valor.toBool() ? u"1" : u"0");
    case QMetaType::QString:
        return deTexto(valor.toString());
    case QMetaType::QByteArray:
        return deTexto(QString::fromLatin1(valor.toByteArray()));
    default:
        return std::nullopt;
    }
}

NumeroDecimal NumeroDecimal::arredondado(int casas) const
{
    if (!m_finito || m_digitos.isEmpty())
        return *this;
    const qint64 manter = qint64(m_ponto) + casas;
    if (manter >= m_digitos.size())
        return *this;
    NumeroDecimal numero;
    numero.m_negativo = m_negativo;
    if (manter < 0)
        return numero;
    numero.m_digitos = m_digitos.left(manter);
    numero.m_ponto = m_ponto;
    if (m_digitos.at(manter) >= '5') {
        qsizetype i = numero.m_digitos.size() - 1;
        while (i >= 0 && numero.m_digitos.at(i) == '9') {
            numero.m_digitos[i] = '0';
            --i;
        }
        if (i >= 0) {
            numero.m_digitos[i] = char(numero.m_digitos.at(i) + 1);
        } else {
            numero.m_digitos.prepend('1');
            ++numero.m_ponto;
        }
    }
    numero.normalizar();
    return numero;
}

NumeroDecimal NumeroDecimal::deslocado(int casas) const
{
    NumeroDecimal numero = *this;
    if (m_finito && !m_digitos.isEmpty()) {
        numero.m_ponto = int(qBound(qint64(-limiteExpoente), qint64(m_ponto) + casas, qint64(limiteExpoente)));
    }
    return numero;
}

QByteArray NumeroDecimal::parteInteira() const
{
    const int inteiros = digitosInteiros();
    if (inteiros == 0)
        return {};
    QByteArray parte = m_digitos.left(inteiros);
    parte.append(QByteArray(inteiros - parte.size(), '0'));
    return parte;
}

QByteArray NumeroDecimal::parteFracionaria(int casas) const
{
    QByteArray parte;
    parte.reserve(qMax(casas, 0));
    for (int i = 0; i < casas; ++i) {
        // Place i after the point is digit (ponto + i) of the digit string.
        const qint64 indice = qint64(m_ponto) + i;
        parte.append(indice >= 0 && indice < m_digitos.size() ? m_digitos.at(indice) : '0');
    }
    return parte;
}

} // namespace korva::labels
