// Resident memory of a station over a long shift: boxes of one line through the station's own cycle (checks,
// recording; labels every `cada` boxes, at a network printer on loopback), printing the resident size every 1 000
// boxes (targets: under 150 MB, and at most 5 MB of growth after the first 1 000 boxes). SQLite unless told
// "postgresql" (its test server, KORVA_TEST_PG*). The boxes' marks are summed up and let go every 1 000 boxes, so
// that the measuring itself does not grow.
//
//     bench_memoria [boxes (10000)] [sqlite|postgresql] [a label every n boxes (0: none)]

#include "CaixaTeste.h"
#include "EstacaoMedida.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace korva;
using namespace korva::bench;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int caixas = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 1000000) : 10000;
    const bool postgres = argc > 2 && QByteArray(argv[2]) == "postgresql";
    const int cada = argc > 3 ? qMax(0, QByteArray(argv[3]).toInt()) : 0;
    if (postgres && !test::postgresAvailable()) {
        std::printf("bench_memoria: the PostgreSQL test server does not answer (KORVA_TEST_PG*)\n");
        return 0;
    }
    const auto plant = plantaDeCarga(postgres ? db::Engine::Postgres : db::Engine::Sqlite);
    if (!plant)
        return 1;
    constexpr qint64 Linha = 50;
    constexpr qint64 Primeira = 5000001;
    linhaDeCarga(Linha, Primeira, caixas);

    const double inicio = residenteMb();
    std::printf("%s, %d boxes%s: resident %.1f MB before the first box\n", postgres ? "postgresql" : "sqlite", caixas,
        cada > 0 ? qPrintable(QStringLiteral(", a label every %1").arg(cada)) : "", inicio);
    double maior = inicio;
    double aposMil = 0;
    int recusadas = 0;
    {
        const auto registro = std::make_shared<linha::RegistroCaixas>();
        ImpressoraEmThread impressora(registro);
        EstacaoMedida semEtiqueta(Linha, false, {}, registro);
        EstacaoMedida comEtiqueta(Linha, true, impressora.porta(), registro);
        QElapsedTimer relogio;
        relogio.start();
        for (int i = 0; i < caixas; ++i) {
            EstacaoMedida &estacao = cada > 0 && i % cada == 0 ? comEtiqueta : semEtiqueta;
            const QString falha = estacao.ler(leituraDeCarga(Primeira + i));
            if (!falha.isEmpty())
                std::fprintf(stderr, "box %d broke the cycle: %s\n", i, qPrintable(falha));
            if ((i + 1) % 1000 == 0 || i + 1 == caixas) {
                for (const linha::MarcasCaixa &caixa : registro->retirarConcluidas())
                    recusadas += caixa.codigoErro != 0 ? 1 : 0;
                const double agora = residenteMb();
                if (aposMil == 0)
                    aposMil = agora;
                maior = std::max(maior, agora);
                std::printf(
                    "  %6d boxes: resident %6.1f MB  (%.0f s)\n", i + 1, agora, double(relogio.elapsed()) / 1000.0);
                std::fflush(stdout);
            }
        }
    }
    test::encerrarEtiquetas();
    std::printf("largest %.1f MB, growth %.1f MB over the run, %.1f MB after the first 1 000 boxes (targets: under "
                "150 MB, at most 5 MB after the first 1 000); %d refused\n",
        maior, residenteMb() - inicio, maior - aposMil, recusadas);
    return 0;
}
