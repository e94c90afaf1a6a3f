// Feeds the label picture arbitrary text, as a layout, a printer job or a designer's file may hold anything: it must
// draw, refuse or list, never crash, hang, read out of bounds or allocate past its limits. A picture never exceeds
// its pixel bound, a label its count, and every element's size stays within the standard's 32000 dots.

#include "AnalisadorZpl.h"
#include "InterpretadorZpl.h"
#include "RenderizadorZpl.h"

#include <QGuiApplication>

#include <cstdlib>

using namespace korva::zpl;

namespace {

void verificar(bool condicao)
{
    if (!condicao)
        std::abort();
}

} // namespace

// Fontconfig keeps its configuration for the life of the process: not a leak of ours.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: libFuzzer leaves through exit(), after Qt's own statics are gone.
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *dados, size_t tamanho)
{
    if (tamanho > 64 * 1024)
        return 0;
    const QByteArray texto(reinterpret_cast<const char *>(dados), qsizetype(tamanho));
    OpcoesZpl opcoes;
    opcoes.maximoPixels = 300'000;
    opcoes.limites.maximoGrafico = 256 * 1024;
    opcoes.limites.maximoGraficos = 1024 * 1024;
    opcoes.limites.maximoElementos = 2000;
    opcoes.limites.maximoEtiquetas = 20;

    const QList<ComandoZpl> comandos = analisarZpl(texto);
    for (const ComandoZpl &c : comandos)
        verificar(c.posicao >= 0 && c.posicao < texto.size() && c.parametros.size() <= texto.size());
    const InterpretacaoZpl interpretacao = interpretarZpl(comandos, opcoes.limites);
    verificar(interpretacao.etiquetas.size() <= opcoes.limites.maximoEtiquetas);
    for (const EtiquetaZpl &etiqueta : interpretacao.etiquetas) {
        verificar(etiqueta.elementos.size() <= opcoes.limites.maximoElementos);
        for (const ElementoZpl &e : etiqueta.elementos)
            verificar(
                e.largura <= 32000 && e.altura <= 32000 && e.imagem.sizeInBytes() <= opcoes.limites.maximoGrafico);
    }

    const RenderizacaoZpl r = renderizarZpl(texto, int(tamanho % 3 == 0 ? 8 : tamanho % 3 == 1 ? 12 : 24), opcoes);
    for (const QImage &imagem : r.etiquetas)
        verificar(qlonglong(imagem.width()) * imagem.height() <= opcoes.maximoPixels);
    return 0;
}
