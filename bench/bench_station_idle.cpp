// CPU used by a running station that has no box to read: the station window on a demo plant, its reading thread
// waiting for the reader and the scale through the receive fields, one weighing window after another. Prints the
// share of one core used over 10 seconds, stopped and running (target while running: under 1 %), then the time from
// "Iniciar" to the reading thread waiting on its line, over ten starts (target: at most 200 ms).
//
//     bench_station_idle [seconds]

#include "LeitorCaixa.h"
#include "TF_ProducaoAutomatizada.h"
#include "TestPlant.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include <cstdio>

using namespace korva::station;

namespace {

// Waits like a serial station between boxes: for the reader's packet within the line's weighing window, again
// and again, until told to stop.
using Relogio = std::chrono::steady_clock;

// When a reader last began to wait, from the reading thread.
std::atomic<Relogio::rep> inicioDaEspera { 0 };

class LeitorOcioso : public LeitorCaixa
{
public:
    LeitorOcioso(const ExecucaoEstacao &execucao, ContextoEstacao &contexto)
        : m_janela(execucao.linha.timeout_pesagem)
        , m_contexto(contexto)
    { }

    QString LeituraEsteira(std::stop_token parada, const QString &, DadosCaixa &, SaidaCiclo &) override
    {
        Relogio::rep nada = 0;
        inicioDaEspera.compare_exchange_strong(nada, Relogio::now().time_since_epoch().count());
        const auto limite = UltimoValor::Relogio::now() + std::chrono::milliseconds(m_janela > 0 ? m_janela : 7000);
        return m_contexto.vRetornoComPortLeitor.esperar(parada, limite);
    }

private:
    int m_janela;
    ContextoEstacao &m_contexto;
};

double segundosDeProcessador()
{
    rusage uso {};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec)
        + double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for the given time and returns the share of one core the process used meanwhile.
double medir(int segundos)
{
    QElapsedTimer relogio;
    relogio.start();
    const double antes = segundosDeProcessador();
    // A plain event loop: QTest::qWait wakes every few milliseconds and would be measured instead.
    QEventLoop laco;
    QTimer::singleShot(segundos * 1000, &laco, &QEventLoop::quit);
    laco.exec();
    const double usado = segundosDeProcessador() - antes;
    return 100.0 * usado / (double(relogio.elapsed()) / 1000.0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int segundos = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : 10;

    auto plant = korva::test::createPlant(korva::db::Engine::Sqlite, true);
    if (!plant)
        return 1;
    plant->bindDataBase();

    int resultado = 0;
    {
        TF_ProducaoAutomatizada janela;
        janela.setFabricaLeitor([](ExecucaoEstacao &execucao, ContextoEstacao &contexto) {
            return std::make_unique<LeitorOcioso>(execucao, contexto);
        });
        janela.show();
        QTest::qWait(200);
        janela.escolherLinha(janela.DBLookupComboBox1->findText(QStringLiteral("Linha 05 - Balança e Leitor")));

        const double parada = medir(segundos);
        janela.btnInicio->click();
        QTest::qWait(200);
        const double executando = medir(segundos);
        const bool rodou = janela.threadLeitura() != nullptr;
        janela.btnInicio->click();
        if (!TThreadLeitura::encerrarTodas(10000))
            resultado = 1;
        QTest::qWait(100);

        // "Iniciar" to the thread waiting on its line: the run's values, the reader, the thread's own connection.
        QList<double> partidas;
        for (int vez = 0; vez < 10 && resultado == 0; ++vez) {
            inicioDaEspera = 0;
            const Relogio::time_point clique = Relogio::now();
            janela.btnInicio->click();
            QElapsedTimer espera;
            espera.start();
            while (inicioDaEspera.load() == 0 && espera.elapsed() < 10000)
                QTest::qWait(1);
            if (inicioDaEspera.load() != 0)
                partidas << std::chrono::duration<double, std::milli>(
                    Relogio::time_point(Relogio::duration(inicioDaEspera.load())) - clique)
                                .count();
            janela.btnInicio->click();
            if (!TThreadLeitura::encerrarTodas(10000))
                resultado = 1;
            QTest::qWait(50);
        }
        std::sort(partidas.begin(), partidas.end());

        std::printf("station idle CPU over %d s (share of one core):\n", segundos);
        std::printf("  window open, stopped : %6.3f %%\n", parada);
        std::printf("  running, no box      : %6.3f %%   (target < 1 %%)%s\n", executando,
            rodou ? "" : "   [the reading thread was not running]");
        if (!rodou)
            resultado = 1;
        if (!partidas.isEmpty())
            std::printf(
                "\"Iniciar\" to waiting on the line, %lld starts: p50 %.1f ms, max %.1f ms   (target <= 200 ms)\n",
                static_cast<long long>(partidas.size()), partidas.at(partidas.size() / 2), partidas.constLast());
    }
    return resultado;
}
