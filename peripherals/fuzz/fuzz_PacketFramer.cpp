// Feeds the packet framer start and stop texts as a station's parameters may hold them (any text, empty ones too)
// and bytes cut in any way, on several connections at once: it must never crash, hang or grow without bound, and
// every packet it gives is whole: without its stop text inside, no larger than the framer keeps.

#include "PacketFramer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using korva::peripherals::PacketFramer;

namespace {

constexpr size_t MaiorPedaco = 4096;

void exigir(bool condicao)
{
    if (!condicao)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    PacketFramer framer;
    const std::string inicio = dados.ConsumeRandomLengthString(8);
    const std::string fim = dados.ConsumeRandomLengthString(8);
    framer.setInicio(QString::fromLatin1(inicio.data(), qsizetype(inicio.size())));
    framer.setFim(QString::fromLatin1(fim.data(), qsizetype(fim.size())));
    const bool delimitadores = dados.ConsumeBool();
    framer.setIncluirDelimitadores(delimitadores);
    const QByteArray textoInicio = framer.inicio().toLatin1();
    const QByteArray textoFim = framer.fim().toLatin1();

    QObject::connect(&framer, &PacketFramer::pacote, [&](const QString &texto, quint64) {
        QByteArray pacote = texto.toLatin1();
        if (textoInicio.isEmpty() && textoFim.isEmpty())
            return; // every chunk as it came
        if (delimitadores) {
            exigir(pacote.startsWith(textoInicio) && pacote.endsWith(textoFim));
            pacote = pacote.mid(textoInicio.size(), pacote.size() - textoInicio.size() - textoFim.size());
        }
        exigir(pacote.size() <= PacketFramer::TamanhoMaximo + qsizetype(MaiorPedaco));
        // Cut at the first stop text; without one, at the next start text.
        if (!textoFim.isEmpty())
            exigir(!pacote.contains(textoFim));
        else
            exigir(!pacote.contains(textoInicio));
    });

    while (dados.remaining_bytes() > 0) {
        const quint64 origem = dados.ConsumeIntegralInRange<quint64>(0, 3);
        switch (dados.ConsumeIntegralInRange<int>(0, 19)) {
        case 0:
            framer.limpar();
            break;
        case 1: {
            // A long run of one byte: past its limit, a packet without its stop text is dropped, not kept.
            const QByteArray pedaco(qsizetype(MaiorPedaco), dados.ConsumeIntegral<char>());
            for (int vezes = dados.ConsumeIntegralInRange<int>(1, 17); vezes > 0; --vezes)
                framer.receber(pedaco, origem);
            break;
        }
        default: {
            const std::string pedaco = dados.ConsumeRandomLengthString(MaiorPedaco);
            framer.receber(QByteArray(pedaco.data(), qsizetype(pedaco.size())), origem);
        }
        }
    }
    return 0;
}
