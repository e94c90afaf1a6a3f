#include "FuncoesServidor.h"

#include "FormatoData.h"
#include "FormatoNumero.h"
#include "NumeroDecimal.h"

#include "Error.h"
#include "Query.h"

namespace korva::labels {

namespace {

// The longest text the original server's SQL functions return.
constexpr int larguraMaxima = 4000;

} // namespace

TextoServidor textoServidor(const QString &texto)
{
    if (texto.isEmpty())
        return std::nullopt;
    return texto;
}

bool valorNulo(const QVariant &valor)
{
    if (!valor.isValid() || valor.isNull())
        return true;
    if (valor.typeId() == QMetaType::QString)
        return valor.toString().isEmpty();
    if (valor.typeId() == QMetaType::QByteArray)
        return valor.toByteArray().isEmpty();
    return false;
}

TextoServidor rpad(const TextoServidor &texto, const QVariant &largura)
{
    if (!texto || valorNulo(largura))
        return std::nullopt;
    const std::optional<NumeroDecimal> numero = NumeroDecimal::deValor(largura);
    if (!numero || !numero->finito())
        throw Error(QStringLiteral("Tamanho de campo inválido: \"%1\".").arg(largura.toString()));
    // A fractional width counts its integer part only.
    const QByteArray inteira = numero->parteInteira();
    if (numero->negativo() || inteira.isEmpty())
        return std::nullopt;
    const int n = inteira.size() > 4 ? larguraMaxima : qMin(inteira.toInt(), larguraMaxima);
    return texto->size() >= n ? texto->left(n) : texto->leftJustified(n);
}

TextoServidor trim(const TextoServidor &texto)
{
    if (!texto)
        return std::nullopt;
    qsizetype inicio = 0;
    while (inicio < texto->size() && texto->at(inicio) == u' ')
        ++inicio;
    qsizetype fim = texto->size();
    while (fim > inicio && texto->at(fim - 1) == u' ')
        --fim;
    return textoServidor(texto->mid(inicio, fim - inicio));
}

TextoServidor toCharNumero(const QVariant &valor, const QVariant &formato)
{
    if (valorNulo(valor) || valorNulo(formato))
        return std::nullopt;
    const ModeloNumero modelo = ModeloNumero::interpretar(formato.toString());
    const std::optional<NumeroDecimal> numero = NumeroDecimal::deValor(valor);
    if (!numero)
        throw Error(QStringLiteral("Valor \"%1\" não é um número.").arg(valor.toString()));
    return textoServidor(modelo.formatar(*numero));
}

TextoServidor toCharData(const QVariant &valor, const QVariant &formato)
{
    if (valorNulo(valor) || valorNulo(formato))
        return std::nullopt;
    const ModeloData modelo = ModeloData::interpretar(formato.toString());
    const QDateTime momento = db::Query::toDateTime(valor);
    if (!momento.isValid())
        throw Error(QStringLiteral("Valor \"%1\" não é uma data.").arg(valor.toString()));
    return textoServidor(modelo.formatar(momento));
}

} // namespace korva::labels
