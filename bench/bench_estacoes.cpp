// Sixteen stations on one PostgreSQL server: each its own line, its own thread and its own connection, boxes fed
// as fast as each station takes them, first without their labels and then with them (at one network printer on
// loopback). Prints the boxes per second of all of them together (targets: 400 or more without labels, 200 with
// them, p99 at most 50 ms) and each one's latency,
// then checks the plant: no box number, box id or pre-label used twice, and one production row for every reading
// (none lost). Needs the PostgreSQL test server (KORVA_TEST_PG*).
//
//     bench_estacoes [boxes a station without labels (100)] [boxes a station with labels (3)] [stations (16)]

#include "CaixaTeste.h"
#include "EstacaoMedida.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <latch>

using namespace korva;
using namespace korva::bench;

namespace {

constexpr qint64 PrimeiraLinha = 101;

qint64 primeiraPreEtiqueta(qint64 linha)
{
    return linha * 100000 + 1;
}

struct Rodada
{
    double segundos = 0;
    QList<linha::MarcasCaixa> caixas;
};

// Every station reads its boxes from pre-label `desde` on; all start together.
Rodada rodar(int estacoes, int caixas, qint64 desde, bool etiquetas, const QString &impressora)
{
    std::latch prontas(estacoes + 1);
    std::latch largada(1);
    QList<std::shared_ptr<linha::RegistroCaixas>> registros;
    QList<QThread *> threads;
    for (int e = 0; e < estacoes; ++e) {
        const qint64 linhaEstacao = PrimeiraLinha + e;
        auto registro = std::make_shared<linha::RegistroCaixas>();
        registros << registro;
        threads << QThread::create([=, &prontas, &largada] {
            EstacaoMedida estacao(linhaEstacao, etiquetas, impressora, registro);
            prontas.count_down();
            largada.wait();
            for (int i = 0; i < caixas; ++i) {
                const QString falha = estacao.ler(leituraDeCarga(primeiraPreEtiqueta(linhaEstacao) + desde + i));
                if (!falha.isEmpty())
                    std::fprintf(stderr, "line %lld: %s\n", static_cast<long long>(linhaEstacao), qPrintable(falha));
            }
        });
        threads.last()->start();
    }
    prontas.arrive_and_wait();
    QElapsedTimer relogio;
    relogio.start();
    largada.count_down();
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    Rodada rodada;
    rodada.segundos = double(relogio.nsecsElapsed()) / 1e9;
    for (const auto &registro : registros)
        rodada.caixas << registro->concluidas();
    return rodada;
}

void relatar(const char *nome, int estacoes, const Rodada &rodada, int alvo)
{
    int recusadas = 0;
    for (const linha::MarcasCaixa &caixa : rodada.caixas)
        recusadas += caixa.codigoErro != 0 ? 1 : 0;
    std::printf("%s: %d stations, %lld boxes in %.2f s: %.1f boxes/s together (target >= %d; p99 <= 50 ms), %d "
                "refused\n",
        nome, estacoes, static_cast<long long>(rodada.caixas.size()), rodada.segundos,
        double(rodada.caixas.size()) / rodada.segundos, alvo, recusadas);
    const linha::Latencias lat = linha::latencias(rodada.caixas);
    imprimirLinha("reading -> rows committed", lat.gravacao);
    imprimirLinha("reading -> answer", lat.resposta);
}

qint64 contar(const QString &sql)
{
    return test::linha(sql).value(QStringLiteral("n")).toLongLong();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int semEtiqueta = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 50000) : 100;
    const int comEtiqueta = argc > 2 ? qBound(0, QByteArray(argv[2]).toInt(), 1000) : 3;
    const int estacoes = argc > 3 ? qBound(1, QByteArray(argv[3]).toInt(), 64) : 16;
    if (!test::postgresAvailable()) {
        std::printf("bench_estacoes: the PostgreSQL test server does not answer (KORVA_TEST_PG*)\n");
        return 0;
    }
    const auto plant = plantaDeCarga(db::Engine::Postgres);
    if (!plant)
        return 1;
    for (int e = 0; e < estacoes; ++e)
        linhaDeCarga(PrimeiraLinha + e, primeiraPreEtiqueta(PrimeiraLinha + e), semEtiqueta + comEtiqueta);

    relatar("without labels", estacoes, rodar(estacoes, semEtiqueta, 0, false, {}), 400);
    if (comEtiqueta > 0) {
        ImpressoraEmThread impressora(std::make_shared<linha::RegistroCaixas>());
        relatar("with labels", estacoes, rodar(estacoes, comEtiqueta, semEtiqueta, true, impressora.porta()), 200);
        test::encerrarEtiquetas();
    }

    const qint64 lidas = qint64(estacoes) * (semEtiqueta + comEtiqueta);
    const QString nasLinhas
        = QStringLiteral(" id_linha_producao BETWEEN %1 AND %2").arg(PrimeiraLinha).arg(PrimeiraLinha + estacoes - 1);
    const qint64 gravadas
        = contar(QStringLiteral("SELECT COUNT(*) AS n FROM korva_pcp.lote_entrada WHERE") + nasLinhas);
    const qint64 numerosRepetidos
        = contar(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT numero_caixa FROM korva_pcp.lote_entrada"
                                " GROUP BY numero_caixa HAVING COUNT(*) > 1) r"));
    const qint64 idsRepetidos
        = contar(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT id_lote_entrada FROM korva_pcp.lote_entrada"
                                " GROUP BY id_lote_entrada HAVING COUNT(*) > 1) r"));
    const qint64 preEtiquetasRepetidas
        = contar(QStringLiteral("SELECT COUNT(*) AS n FROM (SELECT id_pre_etiqueta FROM korva_pcp.producao_automatica"
                                " WHERE id_lote_entrada IS NOT NULL GROUP BY id_pre_etiqueta HAVING COUNT(*) > 1) r"));
    const qint64 linhasProducao
        = contar(QStringLiteral("SELECT COUNT(*) AS n FROM korva_pcp.producao_automatica WHERE") + nasLinhas);
    const qint64 preEtiquetasComLinha
        = contar(QStringLiteral("SELECT COUNT(DISTINCT id_pre_etiqueta) AS n FROM korva_pcp.producao_automatica WHERE")
            + nasLinhas);
    const bool certo = numerosRepetidos == 0 && idsRepetidos == 0 && preEtiquetasRepetidas == 0
        && linhasProducao == lidas && preEtiquetasComLinha == lidas;
    std::printf("check: %lld readings, %lld production rows for %lld pre-labels, %lld boxes recorded; box numbers used "
                "twice %lld, box ids twice %lld, pre-labels twice %lld: %s\n",
        static_cast<long long>(lidas), static_cast<long long>(linhasProducao),
        static_cast<long long>(preEtiquetasComLinha), static_cast<long long>(gravadas),
        static_cast<long long>(numerosRepetidos), static_cast<long long>(idsRepetidos),
        static_cast<long long>(preEtiquetasRepetidas), certo ? "OK" : "FAILED");
    return certo ? 0 : 1;
}
