// The label job through fake window interfaces, on both engines: numbering, the window steps, return jobs, the
// confirmation flash, internal-label jobs, the print lock between two jobs, and a job that fails still completing.

#include "DispositivosDeTeste.h"
#include "EtiquetasTeste.h"
#include "PoolEtiquetas.h"
#include "TGeraEtiquetaTesteira.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>

#include <future>

using namespace korva;
using namespace korva::labels;

namespace {

// The window as the job sees it: every call recorded, with a check that it came on the GUI thread.
struct JanelaFalsa : BarraProgressaoJanela, BarraStatusJanela, PainelJanela
{
    QStringList eventos;
    bool foraDaJanela = false;
    // Optional hook run after each recorded event; tests use it to slow the job down, to signal
    // that a label was printed, or to ask the job to stop at a given step.
    std::function<void(const QString &)> aoRegistrar;

    void registrar(const QString &evento)
    {
        // The flag is sticky: one call from a worker thread is enough to fail the check in
        // cleanup, even if every later call comes from the GUI thread.
        foraDaJanela = foraDaJanela || QThread::currentThread() != QCoreApplication::instance()->thread();
        eventos << evento;
        if (aoRegistrar)
            aoRegistrar(evento);
    }
    // Each override records a fixed text so tests can compare the whole sequence;
    // iniciarTextoSimples and definirTexto record the same prefix, so the list does not tell them
    // apart.
    void iniciar(int maximo) override { registrar(QStringLiteral("gauge max %1").arg(maximo)); }
    void avancar() override { registrar(QStringLiteral("gauge +1")); }
    void iniciarTextoSimples(const QString &texto) override { registrar(QStringLiteral("status ") + texto); }
    void definirTexto(const QString &texto) override { registrar(QStringLiteral("status ") + texto); }
    void exibir() override { registrar(QStringLiteral("flash on")); }
    void ocultar() override { registrar(QStringLiteral("flash off")); }
};

// Supplies the extra parameter rows an internal-label job reads; the tests leave the list empty.
struct ParametrosFalsos : LinhasJanela
{
    QList<QSqlRecord> registros;
    QList<QSqlRecord> linhas() override { return registros; }
};

// Validation that refuses one label of the job and notes what the job held when it asked.
struct ValidacaoFalsa : EtapasOpcionais
{
    // Counts validations from one, so the value 2 refuses the second call and 0 refuses none.
    int recusar = 0;
    // Return weight and return label count, in the order the job offered them for validation.
    QList<QPair<double, double>> vistos;
    void ValidarDadosEtiqueta(TGeraEtiquetaTesteira &job) override
    {
        vistos.append({ job.etiqueta.pesoRetornoMateriaPrima, job.etiqueta.qtdeEtiquetaRetorno });
        // The job reads validouEtq after this call; false makes it stop before printing that
        // label.
        job.validouEtq = vistos.size() != recusar;
    }
};

} // namespace

class TestEtiquetaJob : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;
    // Two workers, so two jobs can run at the same time and the print lock alone keeps their
    // labels apart.
    std::unique_ptr<PoolEtiquetas> pool;
    std::unique_ptr<test::Simulador> impressora;
    QTemporaryDir pasta;
    QString trabalhos;
    std::shared_ptr<JanelaFalsa> janela;

    // Builds a job for layout 10 by default, aimed at the simulated printer's port; all three
    // window interfaces point at the same fake, so every event lands in one list.
    TEtiqueta etiqueta(int quantidade, const QString &numeroCaixa, double layout = 10)
    {
        TEtiqueta etq;
        etq.imprimeTesteira = true;
        etq.qtdEtiquetas = quantidade;
        etq.numeroCaixa = numeroCaixa;
        etq.idLayoutImpressao = layout;
        etq.portaImpressora = QStringLiteral("127.0.0.1:%1").arg(impressora->porta());
        etq.codigoProduto = QStringLiteral("PROD-1");
        etq.BarraProgressao = janela;
        etq.BarraStatus = janela;
        etq.pnlConfirmaPesagem = janela;
        return etq;
    }

    // Starts the job on the pool and blocks for up to 30 s; a hang aborts the whole test run
    // through qFatal rather than leaving it stuck.
    ConclusaoEtiqueta::Resultado executar(const TEtiqueta &etq, bool interna = false)
    {
        const auto conclusao = TGeraEtiquetaTesteira::CriarEtq(etq, interna, *pool);
        if (!conclusao->aguardar(30000))
            qFatal("label job did not finish");
        return conclusao->resultado();
    }

    // The labels the printer received, in order.
    QStringList impressas() const { return test::trabalhosImpressos(trabalhos); }

    // Layout 10 renders each box number into its ZPL template, and the simulator stores each label
    // with a trailing CRLF.
    QStringList etiquetasEsperadas(const QStringList &caixas) const
    {
        QStringList lista;
        for (const QString &caixa : caixas)
            lista << QStringLiteral("^XA^FD%1^FS^XZ\r\n").arg(caixa);
        return lista;
    }

private slots:
    // Every test below runs once for each database engine row.
    void initTestCase_data() { test::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        // Layouts 10 to 13 each feed a different test: 10 prints the box number, 11 serves the
        // internal job, 12 uses a parameter the job does not know, and 13 prints the product code
        // so labels from two jobs can be told apart.
        test::inserirLayoutModelo(plant->db, 10, QStringLiteral("SELECT :NUMERO_CAIXA AS caixa FROM dual"),
            QStringLiteral("^XA^FD<<CAIXA>>^FS^XZ"));
        test::inserirLayoutModelo(plant->db, 11,
            QStringLiteral("SELECT :QUANTIDADE_ETIQUETAS AS qtd, :REPRESENTANTE AS rep, :EMPRESA AS emp FROM dual"),
            QStringLiteral("<<QTD>>/<<REP>>/<<EMP>>"));
        test::inserirLayoutModelo(
            plant->db, 12, QStringLiteral("SELECT :XYZ AS caixa FROM dual"), QStringLiteral("^XA^XZ"));
        test::inserirLayoutModelo(plant->db, 13, QStringLiteral("SELECT :CODIGO_PRODUTO AS produto FROM dual"),
            QStringLiteral("<<PRODUTO>>;"));
        // One spool folder per test function and engine tag, so labels from an earlier run never
        // appear in a later comparison.
        trabalhos = pasta.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QTest::currentDataTag());
        impressora = std::make_unique<test::Simulador>();
        // Port 0 lets the simulator take a free TCP port, which etiqueta() reads back through
        // porta().
        QVERIFY2(impressora->iniciar(QStringLiteral(KORVA_SIM_IMPRESSORA), { "--tcp", "0", "--pasta", trabalhos }),
            qPrintable(impressora->erro));
        pool = std::make_unique<PoolEtiquetas>(2);
        janela = std::make_shared<JanelaFalsa>();
    }

    void cleanup()
    {
        // The workers and their connections go with the plant.
        pool.reset();
        // The printer and the plant are released after the pool, so no worker is still printing or
        // querying when they go.
        impressora.reset();
        plant.reset();
        QVERIFY(!janela->foraDaJanela);
    }

    void quantityZeroMakesOneLabel()
    {
        test::MensagensGravadas mensagens;
        // Quantity 0: the first status shows the raw 0, and then the gauge is sized for the single
        // label the job prints.
        const auto resultado = executar(etiqueta(0, QStringLiteral("77")));
        QVERIFY(resultado.falha.isEmpty());
        QTRY_COMPARE(impressas(), etiquetasEsperadas({ QStringLiteral("77") }));
        QCOMPARE(janela->eventos,
            QStringList({ "status Etiquetas : 1 de 0", "gauge max 1", "gauge +1", "status Etiquetas Impressas: 1 de 1",
                "flash on", "flash off" }));
        QVERIFY(mensagens.tomar().isEmpty());
    }

    void boxNumbersOfEachLabel_data()
    {
        QTest::addColumn<QString>("numero");
        QTest::addColumn<QStringList>("caixas");
        QTest::newRow("isento") << "isento" << QStringList { "isento", "isento", "isento" };
        // A given number is used only for the first label; later labels get eight-digit sequence
        // numbers starting at 00000001.
        QTest::newRow("given") << "123" << QStringList { "123", "00000001", "00000002" };
        // With no number, every label is numbered from the sequence.
        QTest::newRow("none") << "" << QStringList { "00000001", "00000002", "00000003" };
    }
    void boxNumbersOfEachLabel()
    {
        QFETCH(QString, numero);
        QFETCH(QStringList, caixas);
        executar(etiqueta(3, numero));
        QTRY_COMPARE(impressas(), etiquetasEsperadas(caixas));
        // One flash per label, and the last event is always the flash going off.
        QCOMPARE(janela->eventos.count(QStringLiteral("flash on")), 3);
        QCOMPARE(janela->eventos.last(), QStringLiteral("flash off"));
    }

    void returnJobStopsAtItsRefusedLabel()
    {
        auto validacao = std::make_shared<ValidacaoFalsa>();
        // Refuses the second validation, so the first label prints and the job stops at the
        // second.
        validacao->recusar = 2;
        // The fake is installed for this test only; the previous steps are put back straight after
        // the job.
        const auto anteriores = instalarEtapasOpcionais(validacao);
        TEtiqueta etq = etiqueta(3, QStringLiteral("isento"));
        etq.validaTesteira = true;
        etq.etiquetaRetornoMateriaPrima = true;
        etq.pesoLiquido = 10;
        etq.pesoRetornoMateriaPrima = 100;
        etq.qtdeEtiquetaRetorno = 5;
        executar(etq);
        instalarEtapasOpcionais(anteriores);
        // The second label was counted off the return before the job stopped; no third was attempted.
        QCOMPARE(validacao->vistos, (QList<QPair<double, double>> { { 100, 5 }, { 90, 4 } }));
        QTRY_COMPARE(impressas(), etiquetasEsperadas({ QStringLiteral("isento") }));
        // Only the label that passed validation advanced the gauge.
        QCOMPARE(janela->eventos.count(QStringLiteral("gauge +1")), 1);
    }

    void flashWithoutPrinting()
    {
        TEtiqueta etq = etiqueta(1, QStringLiteral("5"));
        // With printing off the confirmation flash still runs, and nothing reaches the printer.
        etq.imprimeTesteira = false;
        executar(etq);
        QVERIFY(janela->eventos.contains(QStringLiteral("flash on")));
        QCOMPARE(janela->eventos.last(), QStringLiteral("flash off"));
        QVERIFY(impressas().isEmpty());
    }

    void internalJobPrintsOneLabelWithTheQuantity()
    {
        // Internal job on layout 11 with quantity 5: one label that carries the quantity, not five
        // labels.
        TEtiqueta etq = etiqueta(5, QStringLiteral("isento"), 11);
        auto adicionais = std::make_shared<ParametrosFalsos>();
        etq.Q_ParametrosAdicionais = adicionais;
        executar(etq, true);
        QTRY_COMPARE(impressas(), QStringList { QStringLiteral("5/5/PROD-1\r\n") });
        QVERIFY(janela->eventos.contains(QStringLiteral("status Etiquetas Impressas: 1 de 1")));
    }

    void twoJobsNeverInterleave()
    {
        // The first job holds the print lock for all its labels; the spool job writes only between jobs.
        std::promise<void> primeiraImpressa;
        bool avisado = false;
        // The 50 ms sleep on every event keeps job A busy long enough for job B to be queued while
        // A still holds the print lock; avisado keeps set_value from being called a second time,
        // which a promise does not allow.
        janela->aoRegistrar = [&](const QString &evento) {
            if (evento.startsWith(QStringLiteral("status Etiquetas Impressas")) && !avisado) {
                avisado = true;
                primeiraImpressa.set_value();
            }
            QThread::msleep(50);
        };
        TEtiqueta a = etiqueta(3, QStringLiteral("isento"), 13);
        a.codigoProduto = QStringLiteral("A");
        TEtiqueta b = etiqueta(3, QStringLiteral("isento"), 13);
        b.codigoProduto = QStringLiteral("B");
        // Job B goes through the spool path and has no status bar, so status texts can come only
        // from A.
        b.usaSpoolImpressora = true;
        b.BarraStatus = nullptr;
        const auto jobA = TGeraEtiquetaTesteira::CriarEtq(a, false, *pool);
        auto impressa = primeiraImpressa.get_future();
        // Job B is created only after A has printed its first label, so B starts while A is
        // mid-job.
        QTRY_VERIFY(impressa.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
        const auto jobB = TGeraEtiquetaTesteira::CriarEtq(b, false, *pool);
        QVERIFY(jobA->aguardar(30000));
        QVERIFY(jobB->aguardar(30000));
        QTRY_COMPARE(impressas().join(QString()), QStringLiteral("A;\r\nA;\r\nA;\r\nB;\r\nB;\r\nB;\r\n"));
    }

    void terminationBetweenLabels()
    {
        // The callback is set before the job exists, so it holds a pointer to a slot that is
        // filled once CriarEtq returns; until then the guard skips it.
        auto conclusao = std::make_shared<std::shared_ptr<ConclusaoEtiqueta>>();
        janela->aoRegistrar = [conclusao](const QString &evento) {
            // Termination is requested at the first gauge step, so the job stops before the second
            // of its three labels.
            if (evento == QLatin1String("gauge +1") && *conclusao)
                (*conclusao)->solicitarTermino();
        };
        *conclusao = TGeraEtiquetaTesteira::CriarEtq(etiqueta(3, QStringLiteral("isento")), false, *pool);
        QVERIFY((*conclusao)->aguardar(30000));
        // Only the label printed before the request reaches the printer.
        QTRY_COMPARE(impressas(), etiquetasEsperadas({ QStringLiteral("isento") }));
    }

    void failuresStillCompleteTheJob()
    {
        test::MensagensGravadas mensagens;
        // A layout that does not exist ends the job after its message.
        auto resultado = executar(etiqueta(2, QStringLiteral("1"), 99));
        QVERIFY(!resultado.falha.isEmpty());
        auto relatadas = mensagens.tomar();
        QCOMPARE(relatadas.size(), 1);
        // A missing layout gives exactly one message, shown with font size 20.
        QCOMPARE(relatadas.first().texto, QStringLiteral("Verifique a existência do Layout Informado(99)!"));
        QCOMPARE(relatadas.first().tamanhoFonte, 20);

        // A template that fails is reported and the label is not printed; the job goes on and ends normally.
        resultado = executar(etiqueta(1, QStringLiteral("1"), 12));
        // A template failure is not a job failure: falha stays empty, but etiquetaImpressa is
        // false.
        QVERIFY(resultado.falha.isEmpty());
        QVERIFY(!resultado.etiquetaImpressa);
        QCOMPARE(mensagens.textos(),
            QStringList { "Parâmetro (XYZ) informado no SQL do Layout de Etiqueta (12) não previsto na Rotina "
                          "de Impressão" });

        // The print lock was released each time: a later job prints.
        resultado = executar(etiqueta(1, QStringLiteral("8")));
        // A third job that prints shows that neither failed job left the print lock held.
        QVERIFY(resultado.etiquetaImpressa);
        QTRY_COMPARE(impressas(), etiquetasEsperadas({ QStringLiteral("8") }));
    }
};

// A QCoreApplication is needed so JanelaFalsa can compare the calling thread with the
// application's GUI thread.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestEtiquetaJob teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_etiquetajob.moc"
