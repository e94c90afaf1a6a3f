// Feeds the texts a box's reading and the plant's parameters bring to the station's small parsers: the fields of a
// read string (a Torfresma or WR Automação conveyor's, any length), the numbers read from them, a company's
// box-number picture with any sequence value and factory code, and a printer port value. None may crash, hang or
// read out of bounds; each gives a value within its own bounds or says it has none.

#include "NumeroCaixa.h"
#include "PortaImpressora.h"
#include "SepararLeitura.h"

#include <QLocale>

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdlib>

using namespace korva;

namespace {

void exigir(bool condicao)
{
    if (!condicao)
        std::abort();
}

QString texto(FuzzedDataProvider &dados, size_t maximo)
{
    const std::string bytes = dados.ConsumeRandomLengthString(maximo);
    if (dados.ConsumeBool())
        return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
    return QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
}

void leitura(const QString &lida)
{
    const station::CamposLeitura campos = station::SepararLeitura(lida);
    exigir(campos.codigoProduto.size() <= 9 && campos.preEtiqueta.size() <= 10 && campos.temperatura.size() <= 1
        && campos.tipoLinha.size() <= 1 && campos.pecas.size() <= 2 && campos.peso.size() <= lida.size());
    for (const QString &campo : { campos.codigoProduto, campos.preEtiqueta, campos.pecas, campos.peso }) {
        station::numeroDoCampo(campo);
        if (const std::optional<qint64> inteiro = station::inteiroDoCampo(campo))
            exigir(std::llabs(*inteiro) <= 9000000000000000LL);
    }
}

void numeroCaixa(FuzzedDataProvider &dados)
{
    const QString formato = texto(dados, 64);
    const double valor
        = dados.ConsumeBool() ? double(dados.ConsumeIntegral<qint64>()) : dados.ConsumeFloatingPoint<double>();
    const QString escrito = labels::FormatarNumero(valor, formato);
    // Digits beyond the picture's come before it: never more than a double's 309 whole digits, their grouping
    // and the picture.
    exigir(escrito.size() <= 420 + 2 * formato.size());
    const QString fabrica = texto(dados, 16);
    if (const std::optional<QString> numero = labels::numeroCaixa(valor, formato, dados.ConsumeBool(), fabrica))
        exigir(numero->size() <= 440 + 2 * formato.size());
}

void porta(const QString &valor, bool arquivo)
{
    const labels::DestinoPorta destino = labels::InterpretarPorta(valor, arquivo);
    switch (destino.tipo) {
    case labels::TipoPorta::Rede:
        exigir(destino.portaRede > 0 && !destino.caminho.isEmpty());
        break;
    case labels::TipoPorta::Fila:
        exigir(!destino.caminho.isEmpty() && !destino.caminho.contains(QLatin1Char('\\'))
            && !destino.caminho.contains(QLatin1Char('/')));
        break;
    case labels::TipoPorta::Dispositivo:
        // A numbered port is a device of that number, never a negative one.
        exigir(!destino.caminho.contains(QLatin1String("ttyS-")) && !destino.caminho.contains(QLatin1String("lp-")));
        break;
    default:
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    QLocale::setDefault(dados.ConsumeBool() ? QLocale::c() : QLocale(QLocale::Portuguese, QLocale::Brazil));
    while (dados.remaining_bytes() > 0) {
        switch (dados.ConsumeIntegralInRange<int>(0, 2)) {
        case 0:
            leitura(texto(dados, 128));
            break;
        case 1:
            numeroCaixa(dados);
            break;
        default: {
            const bool arquivo = dados.ConsumeBool();
            porta(texto(dados, 96), arquivo);
        }
        }
    }
    return 0;
}
