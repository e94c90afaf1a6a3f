// Feeds the format models arbitrary models and values, as a layout's FORMATO and a data column may hold anything:
// they must format or refuse with korva::Error, never crash, hang or read out of bounds; and without FM a number
// always takes the model's width (TM, the shortest text, has none).

#include "Error.h"
#include "FormatoData.h"
#include "FormatoNumero.h"
#include "FuncoesServidor.h"
#include "ValorComoTexto.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace korva;
using namespace korva::labels;

namespace {

QString texto(FuzzedDataProvider &dados, size_t maximo)
{
    const std::string bytes = dados.ConsumeRandomLengthString(maximo);
    // Mostly as a layout stores it (Latin-1), sometimes as any UTF-16 text.
    if (dados.ConsumeIntegralInRange(0, 3) > 0)
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.data()), qsizetype(bytes.size() / 2));
}

QVariant numero(FuzzedDataProvider &dados)
{
    switch (dados.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return dados.ConsumeFloatingPoint<double>();
    case 1:
        return dados.ConsumeIntegral<qlonglong>();
    case 2:
        return QVariant(QMetaType(QMetaType::Double));
    default:
        return texto(dados, 48);
    }
}

void verificar(bool condicao)
{
    if (!condicao)
        std::abort();
}

void formatarNumero(FuzzedDataProvider &dados)
{
    const QString modelo = texto(dados, 64);
    const QVariant valor = numero(dados);
    try {
        const ModeloNumero interpretado = ModeloNumero::interpretar(modelo);
        const std::optional<NumeroDecimal> decimal = NumeroDecimal::deValor(valor);
        if (!decimal)
            return;
        const QString saida = interpretado.formatar(*decimal);
        const int largura = interpretado.largura();
        // A scientific text with a three-digit exponent is one place wider; TM has no fixed width.
        const int folga = saida.contains(u'E') ? 1 : 0;
        if (modelo.startsWith(QLatin1String("FM"), Qt::CaseInsensitive))
            verificar(
                (largura < 0 || saida.size() <= largura + folga) && !saida.startsWith(u' ') && !saida.endsWith(u' '));
        else if (largura >= 0)
            verificar(saida.size() == largura || saida.size() == largura + folga);
        else
            verificar(!saida.isEmpty() && !saida.contains(u' '));
        valorComoTexto(ValorCampo { TipoCampo::Numerico, valor });
    } catch (const Error &) { }
}

void formatarData(FuzzedDataProvider &dados)
{
    const QString modelo = texto(dados, 64);
    const QDate dia(dados.ConsumeIntegralInRange(-100, 10100), dados.ConsumeIntegralInRange(1, 12),
        dados.ConsumeIntegralInRange(1, 28));
    const QTime hora(
        dados.ConsumeIntegralInRange(0, 23), dados.ConsumeIntegralInRange(0, 59), dados.ConsumeIntegralInRange(0, 59));
    const QVariant valor = dados.ConsumeBool() ? QVariant(QDateTime(dia, hora)) : QVariant(texto(dados, 32));
    try {
        toCharData(valor, modelo);
        valorComoTexto(ValorCampo { TipoCampo::Data, valor });
    } catch (const Error &) { }
}

void funcoesTexto(FuzzedDataProvider &dados)
{
    const TextoServidor entrada = textoServidor(texto(dados, 128));
    const QVariant largura = dados.ConsumeBool() ? QVariant(dados.ConsumeIntegral<int>()) : numero(dados);
    try {
        const TextoServidor preenchido = rpad(entrada, largura);
        verificar(!preenchido || preenchido->size() <= 4000);
        const TextoServidor aparado = trim(preenchido);
        verificar(!aparado || (!aparado->startsWith(u' ') && !aparado->endsWith(u' ') && !aparado->isEmpty()));
    } catch (const Error &) { }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    while (dados.remaining_bytes() > 0) {
        switch (dados.ConsumeIntegralInRange(0, 2)) {
        case 0:
            formatarNumero(dados);
            break;
        case 1:
            formatarData(dados);
            break;
        default:
            funcoesTexto(dados);
            break;
        }
    }
    return 0;
}
