// The label picture's cost: each demo layout, its placeholders filled, parsed, interpreted and drawn at its
// printer's density, 200 times after a warm-up; median, 99th percentile and worst in milliseconds. The station
// draws the last label after it is sent, on a worker, so this is time off the reading thread (target: a demo
// label within 5 ms at 8 dots per millimetre).

#include "CorpusZpl.h"
#include "RenderizadorZpl.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>

using namespace korva::zpl;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QGuiApplication aplicacao(argc, argv);
    constexpr int vezes = 200;
    std::printf("%-16s %6s %10s %10s %10s %10s\n", "layout", "dpmm", "p50 ms", "p99 ms", "max ms", "pontos");
    for (const RotuloTeste &r : layoutsDemo()) {
        for (int i = 0; i < 10; ++i)
            render(r.zpl, r.dpmm);
        QList<double> tempos;
        QSize tamanho;
        for (int i = 0; i < vezes; ++i) {
            QElapsedTimer relogio;
            relogio.start();
            const QImage imagem = render(r.zpl, r.dpmm);
            tempos.append(relogio.nsecsElapsed() / 1e6);
            tamanho = imagem.size();
        }
        std::sort(tempos.begin(), tempos.end());
        std::printf("%-16s %6d %10.2f %10.2f %10.2f %5dx%d\n", qPrintable(r.nome), r.dpmm, tempos[vezes / 2],
            tempos[vezes * 99 / 100], tempos.last(), tamanho.width(), tamanho.height());
    }
    return 0;
}
