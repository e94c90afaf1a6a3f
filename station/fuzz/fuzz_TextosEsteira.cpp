// Feeds the conveyors' text handling whatever a conveyor may send, cut in any way: it must never crash, read out of
// bounds or let an exception out, and every text must end as a read string, nothing, or a refusal with its
// catalogue code and text.

#include "CorteTextos.h"
#include "Fornecedor.h"
#include "TextosEsteira.h"

#include <QLocale>
#include <QRegularExpression>

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

using namespace korva::station;

namespace {

void exigir(bool condicao)
{
    if (!condicao)
        std::abort();
}

// A refusal is a catalogue entry, word for word.
void refusaDoCatalogo(const ErroCaixa &erro, std::initializer_list<const ErroCaixa *> aceitos)
{
    if (erro.vazio()) {
        exigir(erro.texto.isEmpty());
        return;
    }
    for (const ErroCaixa *aceito : aceitos)
        if (erro == *aceito)
            return;
    std::abort();
}

void aplipack(const QString &texto, qint64 idPreEtiqueta)
{
    static const QRegularExpression leituraValida(
        QStringLiteral("^\\d{19}R1.{0,3}%-?[0-9.,eE+-]+g$"), QRegularExpression::DotMatchesEverythingOption);
    TextosEsteira::CamposAplipack campos;
    ErroCaixa erro = TextosEsteira::lerAplipack(texto, campos);
    refusaDoCatalogo(erro, { &Erros::ERROR_0001, &Erros::ERROR_0002, &Erros::ERROR_0023 });
    if (!erro.vazio())
        return;
    QString leitura;
    erro = TextosEsteira::leituraAplipack(campos, idPreEtiqueta, leitura);
    refusaDoCatalogo(erro, { &Erros::ERROR_0001 });
    exigir(erro.vazio() ? leituraValida.match(leitura).hasMatch() : leitura.isEmpty());
}

void servidor(const QString &fornecedor, const QString &texto, const QString &controle, const QString &anterior)
{
    const TextosEsteira::AvaliacaoTexto avaliacao
        = TextosEsteira::avaliarTextoServidor(fornecedor, texto, controle, anterior);
    refusaDoCatalogo(avaliacao.erro,
        { &Erros::ERROR_0024, &Erros::ERROR_0025, &Erros::ERROR_0026, &Erros::ERROR_0027, &Erros::ERROR_0028 });
    exigir(avaliacao.leitura.isEmpty() || (avaliacao.tomado && avaliacao.leitura == texto));
    exigir(avaliacao.tomado || avaliacao.erro.vazio());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider dados(data, size);
    try {
        QLocale::setDefault(dados.ConsumeBool() ? QLocale::c() : QLocale(QLocale::Portuguese, QLocale::Brazil));
        const qint64 idPreEtiqueta = dados.ConsumeIntegralInRange<qint64>(1, 9999999999LL);

        CorteTextos corte;
        QStringList textos;
        while (dados.remaining_bytes() > 0) {
            const std::string pedaco = dados.ConsumeRandomLengthString(256);
            textos += corte.receber(QByteArray(pedaco.data(), qsizetype(pedaco.size())));
            if (dados.ConsumeBool())
                textos << corte.esvaziar();
        }
        textos << corte.esvaziar();

        QString anterior;
        QString controle;
        for (const QString &texto : std::as_const(textos)) {
            exigir(texto.size() <= CorteTextos::TamanhoMaximo && !texto.contains(QLatin1Char('\r'))
                && !texto.contains(QLatin1Char('\n')));
            if (texto.isEmpty())
                continue;
            exigir(texto.front().unicode() > 0x20 && texto.back().unicode() > 0x20);
            aplipack(texto, idPreEtiqueta);
            servidor(Fornecedor::Torfresma, texto, controle, anterior);
            servidor(Fornecedor::WRAutomacao, texto, controle, anterior);
            anterior = std::exchange(controle, texto);
        }
    } catch (...) {
        std::abort();
    }
    return 0;
}
