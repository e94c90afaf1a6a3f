// Feeds the weight interpreter arbitrary settings and texts: it must never crash, hang or read out of bounds,
// whatever a scale or a misconfigured item sends; and a frame that is no reading must change nothing a caller reads.

#include "TBalanca.h"

#include <QLocale>

#include <cmath>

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

bool igual(long double a, long double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Outside capture protocol 2 and the weighing sequence (which confirm and restart weights by their own rules), a
// frame left unprocessed keeps the weight, its stability and the count of repetitions as they were.
void processar(TBalanca &balanca, const QString &quadro)
{
    const bool regraSimples = balanca.ProtocoloCapturaPeso() != 2 && balanca.FormaEnvioPeso() != 1;
    const long double peso = balanca.Peso();
    const bool estavel = balanca.PesoEstavel();
    const qint32 repeticoes = balanca.QuantidadeVezesPesoVerificado;
    balanca.processarString(quadro);
    if (regraSimples && !balanca.StringProcessada()
        && !(igual(peso, balanca.Peso()) && estavel == balanca.PesoEstavel()
            && repeticoes == balanca.QuantidadeVezesPesoVerificado))
        __builtin_trap();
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
            processar(balanca, entrada);
        } else {
            const QString quadro = balanca.geraStringLeitura(entrada);
            if (!quadro.isEmpty())
                processar(balanca, quadro);
        }
    }
    return 0;
}
