// Feeds the weight interpreter arbitrary settings and texts: it must never crash, hang or read out of bounds,
// whatever a scale or a misconfigured item sends.

#include "TBalanca.h"

#include <QLocale>

#include <fuzzer/FuzzedDataProvider.h>

using korva::peripherals::TBalanca;

namespace {

QString texto(FuzzedDataProvider &dados)
{
    const std::string bytes = dados.ConsumeRandomLengthString(512);
    // Half the time as a scale sends it (Latin-1), half as any UTF-16 text.
    if (dados.ConsumeBool())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.data()), qsizetype(bytes.size() / 2));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    QLocale::setDefault(dados.ConsumeBool() ? QLocale::c() : QLocale(QLocale::Portuguese, QLocale::Brazil));

    TBalanca balanca;
    balanca.setPosicaoCaracterEstabilizacao(dados.ConsumeIntegral<qint16>());
    balanca.setCaracterPesoEstavel(texto(dados).left(2));
    balanca.setPosicaoInicioPeso(dados.ConsumeIntegral<qint16>());
    balanca.setTamanhoPeso(dados.ConsumeIntegral<qint16>());
    balanca.setCasasDecimaisPeso(dados.ConsumeIntegralInRange<qint16>(-5000, 5000));
    balanca.setUtilizaEstabilizacaoBalanca(dados.ConsumeIntegralInRange<qint16>(-1, 2));
    balanca.setQuantidadeVerificacoesPeso(dados.ConsumeIntegral<qint16>());
    balanca.setUtilizaProtocoloPrt1(dados.ConsumeBool());
    balanca.setProtocoloCapturaPeso(dados.ConsumeIntegralInRange<qint16>(0, 3));
    balanca.setCaracterInicioString(dados.ConsumeIntegral<qint32>());
    balanca.setTamanhoBuffer(dados.ConsumeIntegral<qint16>());
    balanca.setFormaEnvioPeso(dados.ConsumeIntegralInRange<qint16>(0, 2));
    balanca.setPosicaoInicioIndicadorPesagem(dados.ConsumeIntegral<qint16>());

    while (dados.remaining_bytes() > 0) {
        const QString entrada = texto(dados);
        if (dados.ConsumeBool()) {
            balanca.processarString(entrada);
        } else {
            const QString quadro = balanca.geraStringLeitura(entrada);
            if (!quadro.isEmpty())
                balanca.processarString(quadro);
        }
    }
    return 0;
}
