// Time a recorded box spends on its label: boxes of the demo's serial line through the station's whole cycle
// (checks, recording, label job on the label pool, awaited), then the label step alone for the same boxes, with the
// labels written to a file printer. Prints the mean and the slowest of each, in milliseconds, on SQLite (and on
// PostgreSQL when its test server answers).
//
//     bench_gravacaixa [boxes]

#include "CaixaTeste.h"
#include "GravaCaixa.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

using namespace korva;
using namespace korva::test;

namespace {

struct Medida
{
    double total = 0;
    double maior = 0;
    int vezes = 0;

    void somar(double ms)
    {
        total += ms;
        maior = std::max(maior, ms);
        ++vezes;
    }
    double media() const { return vezes > 0 ? total / vezes : 0; }
};

void medir(db::Engine engine, const char *nome, int caixas)
{
    auto plant = createPlant(engine, true);
    if (!plant) {
        std::printf("%s: no plant\n", nome);
        return;
    }
    plant->bindDataBase();
    Medida ciclo;
    Medida etiqueta;
    {
        EstacaoSincrona estacao(5);
        QList<station::DadosCaixa> gravadas;
        QElapsedTimer relogio;
        for (int i = 0; i < caixas; ++i) {
            relogio.start();
            station::DadosCaixa caixa = estacao.ler(leitura(1002, 50101 + i, 12, QStringLiteral("12345")));
            ciclo.somar(double(relogio.nsecsElapsed()) / 1e6);
            if (!caixa.vERRO.vazio()) {
                std::printf("%s: box %d refused: %s\n", nome, i, qPrintable(caixa.vERRO.texto));
                return;
            }
            gravadas.append(caixa);
        }
        for (station::DadosCaixa &caixa : gravadas) {
            relogio.start();
            station::GravaCaixa(estacao.execucao, caixa, estacao.saida, 1, caixa.gravacao.numeroCaixa);
            etiqueta.somar(double(relogio.nsecsElapsed()) / 1e6);
            if (!caixa.vERRO.vazio()) {
                std::printf("%s: label failed: %s\n", nome, qPrintable(caixa.vERRO.texto));
                return;
            }
        }
    }
    encerrarEtiquetas();
    std::printf("%s, %d boxes: whole cycle %.1f ms mean (slowest %.1f); label step alone %.1f ms mean (slowest "
                "%.1f)\n",
        nome, caixas, ciclo.media(), ciclo.maior, etiqueta.media(), etiqueta.maior);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication aplicacao(argc, argv);
    const int caixas = std::clamp(argc > 1 ? QByteArray(argv[1]).toInt() : 100, 1, 200);
    medir(db::Engine::Sqlite, "sqlite", caixas);
    if (postgresAvailable())
        medir(db::Engine::Postgres, "postgresql", caixas);
    return 0;
}
