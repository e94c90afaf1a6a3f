// The box cycle of one station against its floors, per engine: boxes of a serial line through the station's own
// cycle (checks, recording, label job), first without their labels and then with them printed at a network
// printer on loopback, on SQLite and, when its test server answers, PostgreSQL. Two floors are measured in the same
// run: the statements a box runs times one trivial statement's round trip, and the box's own statements (texts and
// bound values as the station ran them) replayed through sqlite3 and libpq on a second plant built the same way,
// box by box in the same order. Prints p50, p99 and max from the reading to the rows committed, to the label at the
// printer and to the answer, boxes per second, the ratios to the floors, and the targets to compare against
// (nothing is asserted).
//
//     bench_ciclo [boxes without labels (200)] [boxes with labels (10)] [--comandos]
//
// --comandos prints the statements of the first measured box on each engine, as the replay runs them, and those of
// a labelled box with its label job's (the third, past the label workers' first statements).

#include "CaixaTeste.h"
#include "EstacaoMedida.h"
#include "Query.h"
#include "ReproducaoCaixa.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

using namespace korva;
using namespace korva::bench;

namespace {

constexpr qint64 Linha = 50;
constexpr qint64 Primeira = 5000001;

struct Figuras
{
    linha::Latencias latencias;
    double porSegundo = 0;
    double idasPorCaixa = 0;
    int recusadas = 0;
};

Figuras rodar(EstacaoMedida &estacao, qint64 &proxima, int caixas, GravadorComandos *gravador = nullptr,
    QList<ComandosCaixa> *comandos = nullptr)
{
    const quint64 idasAntes = db::Query::idasAoBanco();
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < caixas; ++i) {
        const QString falha = estacao.ler(leituraDeCarga(proxima++));
        if (!falha.isEmpty())
            std::fprintf(stderr, "box %d broke the cycle: %s\n", i, qPrintable(falha));
        if (gravador)
            comandos->append(gravador->retirar());
    }
    Figuras figuras;
    const double segundos = double(relogio.nsecsElapsed()) / 1e9;
    const QList<linha::MarcasCaixa> concluidas = estacao.registro->concluidas();
    figuras.latencias = linha::latencias(concluidas);
    figuras.porSegundo = concluidas.size() / segundos;
    figuras.idasPorCaixa = double(db::Query::idasAoBanco() - idasAntes) / std::max<qsizetype>(1, concluidas.size());
    for (const linha::MarcasCaixa &caixa : concluidas)
        if (caixa.codigoErro != 0) {
            ++figuras.recusadas;
            if (figuras.recusadas == 1)
                std::fprintf(stderr, "refused: %s\n", qPrintable(caixa.erro));
        }
    return figuras;
}

// The boxes' statements replayed on the copy, the warm-up's first (untimed) so that it stands where the measured
// plant stood: the time of each box's replay.
QList<double> reproduzir(
    const test::TestPlant &copia, const ComandosCaixa &aquecimento, const QList<ComandosCaixa> &caixas)
{
    const std::unique_ptr<Reproducao> reproducao = Reproducao::sobre(copia.db);
    QList<double> tempos;
    if (!reproducao)
        return tempos;
    try {
        reproducao->reproduzir(aquecimento);
        for (const ComandosCaixa &caixa : caixas)
            tempos << reproducao->reproduzir(caixa);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "replay failed: %s\n", e.what());
        tempos.clear();
    }
    return tempos;
}

bool mostrarComandos = false;

void imprimirComandos(const QString &nome, const ComandosCaixa &comandos)
{
    std::printf("%s: the statements of one box (%lld)\n", qPrintable(nome), static_cast<long long>(comandos.size()));
    for (const ComandoGravado &comando : comandos) {
        QStringList valores;
        for (const auto &[marcador, valor] : comando.valores)
            valores << marcador + QLatin1Char('=') + valor.toString();
        std::printf("  %s\n", qPrintable(comando.texto.simplified()));
        if (!valores.isEmpty())
            std::printf("      %s\n", qPrintable(valores.join(QStringLiteral(", "))));
    }
}

void medir(const QString &nome, db::Engine engine, int semEtiqueta, int comEtiqueta)
{
    // The replay's plant, built as the measured one is; the measured one is made second so that "Data_Base" names it.
    const auto copia = plantaDeCarga(engine);
    if (!copia)
        return;
    linhaDeCarga(Linha, Primeira, semEtiqueta + comEtiqueta + 20);
    const auto plant = plantaDeCarga(engine);
    if (!plant)
        return;
    linhaDeCarga(Linha, Primeira, semEtiqueta + comEtiqueta + 20);
    qint64 proxima = Primeira;
    ComandosCaixa aquecimentoGravado;
    QList<ComandosCaixa> caixasGravadas;
    auto gravador = std::make_unique<GravadorComandos>();
    {
        // The first boxes open the caches and the prepared plans of a fresh connection.
        EstacaoMedida aquecimento(Linha, false, {});
        for (int i = 0; i < 10; ++i)
            aquecimento.ler(leituraDeCarga(proxima++));
        aquecimentoGravado = gravador->retirar();
    }
    const double ida = idaAoBancoMs();
    const double commit = commitMs(Primeira + semEtiqueta + comEtiqueta + 19);

    Figuras sem;
    {
        EstacaoMedida estacao(Linha, false, {});
        gravador->retirar();
        sem = rodar(estacao, proxima, semEtiqueta, gravador.get(), &caixasGravadas);
    }
    gravador.reset();
    if (mostrarComandos && !caixasGravadas.isEmpty())
        imprimirComandos(nome, caixasGravadas.constFirst());
    const linha::Resumo reproducao = linha::resumir(reproduzir(*copia, aquecimentoGravado, caixasGravadas));
    Figuras com;
    QList<double> etiquetaAposCommit;
    QList<double> esperaAposEtiqueta;
    {
        const auto registro = std::make_shared<linha::RegistroCaixas>();
        ImpressoraEmThread impressora(registro);
        EstacaoMedida comImpressora(Linha, true, impressora.porta(), registro);
        // Recorded only when asked: the recording would weigh on the measured labels.
        QList<ComandosCaixa> rotuladas;
        {
            std::unique_ptr<GravadorComandos> gravadorRotuladas;
            if (mostrarComandos)
                gravadorRotuladas = std::make_unique<GravadorComandos>();
            com = rodar(comImpressora, proxima, comEtiqueta, gravadorRotuladas.get(), &rotuladas);
        }
        if (mostrarComandos && rotuladas.size() > 2)
            imprimirComandos(nome + QStringLiteral(" labelled"), rotuladas.at(2));
        for (const linha::MarcasCaixa &caixa : comImpressora.registro->concluidas()) {
            if (caixa.gravada && caixa.etiqueta)
                etiquetaAposCommit << linha::milissegundos(*caixa.etiqueta - *caixa.gravada);
            if (caixa.etiqueta && caixa.resposta)
                esperaAposEtiqueta << linha::milissegundos(*caixa.resposta - *caixa.etiqueta);
        }
    }
    test::encerrarEtiquetas();

    const double piso = sem.idasPorCaixa * ida;
    const double alvoP99 = engine == db::Engine::Sqlite ? 25 : 60;
    std::printf("%s: one statement's round trip %.3f ms; %.1f statements a box; floor %.2f ms a box\n",
        qPrintable(nome), ida, sem.idasPorCaixa, piso);
    std::printf("  a transaction of one write (begin, update, commit): %.2f ms\n", commit);
    std::printf("  without labels, %d boxes: %.1f boxes/s, %d refused\n", semEtiqueta, sem.porSegundo, sem.recusadas);
    imprimirLinha("reading -> rows committed", sem.latencias.gravacao);
    imprimirLinha("reading -> answer", sem.latencias.resposta);
    std::printf("    box time / floor: %.2f (p50), %.2f (p99)  (target <= 1.5); p99 target <= %.0f ms\n",
        sem.latencias.resposta.p50 / piso, sem.latencias.resposta.p99 / piso, alvoP99);
    imprimirLinha("box's statements replayed", reproducao);
    if (reproducao.p50 > 0)
        std::printf("    box time / replay: committed %.2f (p50), %.2f (p99); answered %.2f (p50), %.2f (p99)"
                    "  (targets <= 1.5 p50, <= 2 p99)\n",
            sem.latencias.gravacao.p50 / reproducao.p50, sem.latencias.gravacao.p99 / reproducao.p99,
            sem.latencias.resposta.p50 / reproducao.p50, sem.latencias.resposta.p99 / reproducao.p99);
    std::printf("  with labels, %d boxes: %.2f boxes/s (target >= %d), %.1f statements a box, %d refused\n",
        comEtiqueta, com.porSegundo, engine == db::Engine::Sqlite ? 200 : 100, com.idasPorCaixa, com.recusadas);
    imprimirLinha("reading -> rows committed", com.latencias.gravacao);
    imprimirLinha("reading -> label at the printer", com.latencias.etiqueta);
    imprimirLinha("reading -> answer", com.latencias.resposta);
    imprimirLinha("commit -> label at the printer", linha::resumir(etiquetaAposCommit));
    std::printf("    (target: label at the printer within 2 ms p50 of the commit)\n");
    imprimirLinha("label at the printer -> answer", linha::resumir(esperaAposEtiqueta));
    std::printf("    (the label job holds the box %.0f ms after its label is out: its remaining steps, and the "
                "confirmation wait where the job has a panel)\n",
        linha::resumir(esperaAposEtiqueta).p50);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    mostrarComandos = app.arguments().contains(QStringLiteral("--comandos"));
    const int semEtiqueta = argc > 1 ? qBound(1, QByteArray(argv[1]).toInt(), 100000) : 200;
    const int comEtiqueta = argc > 2 ? qBound(0, QByteArray(argv[2]).toInt(), 1000) : 10;
    for (const auto &[nome, engine] : test::motores())
        medir(nome, db::Engine(engine), semEtiqueta, comEtiqueta);
    return 0;
}
