#include "ValorComoTexto.h"

#include "NumeroDecimal.h"

#include "Query.h"

namespace korva::labels {

namespace {

constexpr int digitosSignificativos = 15;

QString numeroComoTexto(const NumeroDecimal &valor)
{
    if (!valor.finito())
        return valor.negativo() ? QStringLiteral("-INF") : QStringLiteral("INF");
    // Rounded to 15 significant digits, wherever the point is.
    const NumeroDecimal numero = valor.arredondado(digitosSignificativos - valor.ponto());
    if (numero.zero())
        return QStringLiteral("0");
    const QString sinal = numero.negativo() ? QStringLiteral("-") : QString();
    const QString digitos = QString::fromLatin1(numero.digitos());
    const int ponto = numero.ponto();
    // Fixed notation from 0,00001 up to 15 integer digits; scientific outside.
    if (ponto > digitosSignificativos || ponto < -4) {
        QString mantissa = digitos.left(1);
        if (digitos.size() > 1)
            mantissa += QLatin1Char(',') + digitos.mid(1);
        return sinal + mantissa + QLatin1Char('E') + QString::number(ponto - 1);
    }
    if (ponto <= 0)
        return sinal + QStringLiteral("0,") + QString(-ponto, u'0') + digitos;
    if (ponto >= digitos.size())
        return sinal + digitos + QString(ponto - digitos.size(), u'0');
    return sinal + digitos.left(ponto) + QLatin1Char(',') + digitos.mid(ponto);
}

QString dataComoTexto(const QDateTime &momento)
{
    return momento.time() == QTime(0, 0) ? momento.toString(QStringLiteral("dd/MM/yyyy"))
                                         : momento.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
}

} // namespace

QString valorComoTexto(const ValorCampo &valor)
{
    if (valor.valor.isNull() || !valor.valor.isValid())
        return {};
    switch (valor.tipo) {
    case TipoCampo::Numerico:
        if (const auto numero = NumeroDecimal::deValor(valor.valor))
            return numeroComoTexto(*numero);
        return valor.valor.toString();
    case TipoCampo::Data:
        if (const QDateTime momento = db::Query::toDateTime(valor.valor); momento.isValid())
            return dataComoTexto(momento);
        return valor.valor.toString();
    case TipoCampo::Texto:
    case TipoCampo::Outro:
        break;
    }
    return valor.valor.toString();
}

QString valorComoTexto(const QVariant &valor)
{
    return valorComoTexto(ValorCampo { tipoDoValor(valor), valor });
}

} // namespace korva::labels
