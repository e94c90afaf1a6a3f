// The station window offscreen over a real plant: its states, F10, the grid and its colours, the Asuan restart,
// the error table, the last label's picture, and closing it while its thread still works.

#include "CatalogoErros.h"
#include "ConsultasEstacao.h"
#include "Error.h"
#include "EstacaoTeste.h"
#include "EtiquetaEnviada.h"
#include "ExceptionGuard.h"
#include "ProducaoAutomatica.h"
#include "StationSettings.h"
#include "TF_Preview.h"
#include "TF_ProducaoAutomatizada.h"
#include "TestPlant.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <thread>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

// Generous: the machine may be busy with other tests and a database server.
constexpr int espera = 20000;

// The order matters twice: `estados` builds each state on the previous one through comparisons
// such as `caso >= Pronta` and `caso >= Executando`, and each value indexes the five-entry
// `esperada` table. Adding or moving a state means adding or moving its row there too.
enum Estado { NaoPronta, Pronta, Executando, Parada, EncerradaPorErro };

// A fresh plant, and the station window shown over it with a scripted reader and box step.
struct Bancada
{
    // Declared first, so the language destroys it last, after the script and after the window the
    // destructor has already dropped.
    std::unique_ptr<TestPlant> plant;
    // Shared with the reader and box-step factories, so the scripted entries, the `processar` hook
    // and the counters such as `desconectar` and `encerrar` stay alive while the reading thread
    // still uses them.
    std::shared_ptr<Roteiro> roteiro = std::make_shared<Roteiro>();
    // Owned here until `fecharDuranteExecucao` releases it to let the window delete itself on
    // close. From then on the destructor finds it empty and waits for no thread.
    std::unique_ptr<TF_ProducaoAutomatizada> janela;

    // Gives false when no plant can be made for the engine. Otherwise it binds the plant before
    // the station is prepared and before the window is built, and installs the scripted factories
    // before any start. It returns whether the window was actually exposed.
    bool montar(db::Engine engine)
    {
        plant = createPlant(engine);
        if (!plant)
            return false;
        plant->bindDataBase();
        prepararEstacao();
        janela = std::make_unique<TF_ProducaoAutomatizada>();
        // Set before the first Start click, since a thread started earlier would get the window's
        // own reader and box step instead of the script.
        janela->setFabricaLeitor(fabricaLeitor(roteiro));
        janela->setFabricaProcessador(fabricaProcessador(roteiro));
        janela->show();
        return QTest::qWaitForWindowExposed(janela.get());
    }

    // Picks the line by the index of its exact combo text, so the description must match the
    // listed text, as in `aberturaDaJanela`.
    void escolher(const QString &descricao) { janela->escolherLinha(janela->DBLookupComboBox1->findText(descricao)); }

    // The panel's Window palette role is the colour `estados` checks: grey when not ready, green
    // when ready or stopped, red while running.
    QColor corPainel() const { return janela->pnInicio->palette().color(QPalette::Window); }

    // The thread is watched through a QPointer taken before the window goes, because it frees
    // itself after the window ends it. The wait gives up after 10 s with only a warning, so a slow
    // thread cannot fail the test here.
    ~Bancada()
    {
        QPointer<TThreadLeitura> thread = janela ? janela->threadLeitura() : nullptr;
        janela.reset();
        if (thread && !QTest::qWaitFor([&] { return thread.isNull(); }, 10000))
            qWarning("reading thread did not end");
    }
};

// Crosses engines with the given cases. SQLite is always included and PostgreSQL only when its
// server is available, giving row names such as "sqlite, ready". Both columns are ints, so tests
// cast `engine` back to `db::Engine`.
void addEngineAndRows(const QList<QPair<const char *, int>> &casos)
{
    QTest::addColumn<int>("engine");
    QTest::addColumn<int>("caso");
    QList<QPair<QString, db::Engine>> engines { { QStringLiteral("sqlite"), db::Engine::Sqlite } };
    if (postgresAvailable())
        engines.append({ QStringLiteral("postgresql"), db::Engine::Postgres });
    for (const auto &[nome, engine] : engines)
        for (const auto &[caso, valor] : casos)
            QTest::newRow(qPrintable(nome + QStringLiteral(", ") + QLatin1String(caso))) << int(engine) << valor;
}

// Reads the Mensagem column of every grid row in display order, which is what the grid comparisons
// rely on.
QStringList mensagensDaGrade(const TF_ProducaoAutomatizada &janela)
{
    QStringList mensagens;
    for (int linha = 0; linha < janela.MainTable->rowCount(); ++linha)
        mensagens << janela.MainTable->index(linha, ModeloProducao::Mensagem).data().toString();
    return mensagens;
}

} // namespace

class TstJanelaEstacao : public QObject
{
    Q_OBJECT

private slots:
    // The Brazilian locale makes the grid show weights with a decimal comma, e.g. "1,450" in
    // `gradeDoDia`.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void estados_data()
    {
        addEngineAndRows({ { "not ready", NaoPronta }, { "ready", Pronta }, { "running", Executando },
            { "stopped", Parada }, { "ended by error", EncerradaPorErro } });
    }
    // Each case starts from a fresh window and advances it through the earlier states before
    // checking the one under test.
    void estados()
    {
        QFETCH(int, engine);
        QFETCH(int, caso);
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine(engine)));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        if (caso >= Pronta)
            bancada.escolher(QStringLiteral("Linha Serial"));
        // The status text is the sign that the reading thread is up. Clicking again before it
        // appears would test a half-started window.
        if (caso >= Executando) {
            QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(
                janela.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando..."), espera);
        }
        // A second click on the same button stops the running thread.
        if (caso == Parada)
            QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        // A scripted entry carrying only an error text makes the thread end on its own. The test
        // waits for both the thread to vanish and the error row to reach the grid, and the window
        // then looks stopped.
        if (caso == EncerradaPorErro) {
            bancada.roteiro->adicionar({ {}, {}, QStringLiteral("falha de teste") });
            QTRY_VERIFY_WITH_TIMEOUT(!janela.threadLeitura(), espera);
            QTRY_VERIFY_WITH_TIMEOUT(
                mensagensDaGrade(janela).contains(QStringLiteral("ERROR_9999: Erro geral-falha de teste")), espera);
        }

        struct Aparencia
        {
            QString legenda;
            QColor cor;
            bool painel;
            bool controles;
            QString status;
        };
        // Indexed by `caso`. For example, case 2 (running) expects the caption "Parar", red
        // 0xCC0000, an enabled panel and disabled line and date controls.
        const Aparencia esperada[] = {
            { QStringLiteral("Iniciar"), QColor(0xA0, 0xA0, 0xA4), false, true,
                QStringLiteral("Aguardando iniciar o processo...") },
            { QStringLiteral("Iniciar"), QColor(0x00, 0x80, 0x00), true, true,
                QStringLiteral("Aguardando iniciar o processo...") },
            { QStringLiteral("Parar"), QColor(0xCC, 0x00, 0x00), true, false,
                QStringLiteral("ERP Disponível - Aguardando...") },
            { QStringLiteral("Iniciar"), QColor(0x00, 0x80, 0x00), true, true, QStringLiteral("Parado") },
            { QStringLiteral("Iniciar"), QColor(0x00, 0x80, 0x00), true, true, QStringLiteral("Parado") },
        };
        const Aparencia &aparencia = esperada[caso];
        // Only the status waits, since the thread may update it later. Every other check reads the
        // window right after that.
        QTRY_COMPARE_WITH_TIMEOUT(janela.edtprogresso->text(), aparencia.status, espera);
        QCOMPARE(janela.btnInicio->text(), aparencia.legenda);
        QCOMPARE(bancada.corPainel(), aparencia.cor);
        QCOMPARE(janela.pnInicio->isEnabled(), aparencia.painel);
        QCOMPARE(janela.DBLookupComboBox1->isEnabled(), aparencia.controles);
        QCOMPARE(janela.cxDateEdit1->isEnabled(), aparencia.controles);
        // While running the window has no close box.
        QCOMPARE(bool(janela.windowFlags() & Qt::WindowCloseButtonHint), caso != Executando);
        // No state shows a minimize button.
        QVERIFY(!(janela.windowFlags() & Qt::WindowMinimizeButtonHint));
        const QColor texto = janela.edtprogresso->palette().color(QPalette::Text);
        // The status text is red only for "Parado", which covers both the stopped and the
        // ended-by-error cases.
        QCOMPARE(texto, aparencia.status == QLatin1String("Parado") ? QColor(Qt::red) : QColor(Qt::black));
    }

    void aberturaDaJanela()
    {
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        QStringList linhas;
        for (int i = 0; i < janela.DBLookupComboBox1->count(); ++i)
            linhas << janela.DBLookupComboBox1->itemText(i);
        // Only the user's active automated lines of a permitted company, and "TODAS".
        QCOMPARE(linhas,
            QStringList({ QStringLiteral("Linha Asuan"), QStringLiteral("Linha Serial"),
                QStringLiteral("Linha Torfresma"), QStringLiteral("TODAS") }));
        QCOMPARE(janela.DBLookupComboBox1->currentText(), QString());
        QCOMPARE(janela.cxDateEdit1->date(), QDate::currentDate());
        QVERIFY(!janela.edtestacao->text().isEmpty());
        QVERIFY(!janela.edtestacao->isEnabled());
        // The caption follows the supplier of the line the list stands on when the window opens.
        QCOMPARE(janela.windowTitle(), QStringLiteral("Produção Automática - Asuan"));
        QCOMPARE(janela.contexto()->codControleConexao.load(), 10);
        // The supplier's lines a "TODAS" station settles on: the same permitted lines, of that supplier only.
        const QList<QSqlRecord> torfresma = Consultas::linhasDoFornecedor(QStringLiteral("Torfresma"));
        QCOMPARE(torfresma.size(), 1);
        QCOMPARE(torfresma.first().value(QStringLiteral("id_linha_producao")).toLongLong(), Linhas::Torfresma);
        QVERIFY(Consultas::linhasDoFornecedor(QStringLiteral("Aplipack")).isEmpty());
        // A freshly opened window reads no parameters.
        QCOMPARE(janela.contexto()->parametros.ler().isEmpty(), true);
    }

    void f10SoComPainelHabilitado()
    {
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        // F10 before a line is chosen is ignored: no thread starts and the caption stays
        // "Iniciar".
        QTest::keyClick(janela.DBLookupComboBox1, Qt::Key_F10);
        QVERIFY(!janela.threadLeitura());
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Iniciar"));

        bancada.escolher(QStringLiteral("Linha Serial"));
        // The key is sent to the grid here and to the window below, so the toggle is reached
        // whichever widget receives it.
        QTest::keyClick(janela.cxGrid1DBTableView1, Qt::Key_F10);
        QVERIFY(janela.threadLeitura());
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Parar"));
        // Held through a QPointer because the stopped thread deletes itself.
        QPointer<TThreadLeitura> thread = janela.threadLeitura();
        QTest::keyClick(&janela, Qt::Key_F10);
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Iniciar"));
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), espera);
        QVERIFY(!janela.threadLeitura());
        // Stopping disconnects the scripted reader exactly once.
        QCOMPARE(bancada.roteiro->desconectar.load(), 1);
        QCOMPARE(janela.edtprogresso->text(), QStringLiteral("Parado"));
    }

    // A reader that cannot open its peripherals leaves the window ready and reaches the error window.
    void falhaAoCriarThread()
    {
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        // A reader whose peripheral check throws, as a station without a configured scale would.
        struct LeitorSemBalanca : LeitorRoteiro
        {
            using LeitorRoteiro::LeitorRoteiro;
            void VerificarPerifericos(ExecucaoEstacao &) override
            {
                throw Error(QStringLiteral("Nenhuma balança parametrizada para esta estação."));
            }
        };
        // Replaces the factory after `montar`, so only this test's starts use the failing reader.
        janela.setFabricaLeitor([roteiro = bancada.roteiro](ExecucaoEstacao &, ContextoEstacao &) {
            return std::make_unique<LeitorSemBalanca>(roteiro);
        });
        QStringList mostradas;
        // Collects the messages that would go to the error window. The scope guard restores the
        // default handler even when a check fails early.
        setExceptionHandler([&](QObject *, const std::exception &erro) { mostradas << messageOf(erro); });
        const auto restaurar = qScopeGuard([] { setExceptionHandler({}); });
        bancada.escolher(QStringLiteral("Linha Serial"));
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        // Exactly one message is shown, and the window is left green, ready and with its controls
        // enabled.
        QCOMPARE(mostradas, QStringList { QStringLiteral("Nenhuma balança parametrizada para esta estação.") });
        QVERIFY(!janela.threadLeitura());
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Iniciar"));
        QCOMPARE(bancada.corPainel(), QColor(0x00, 0x80, 0x00));
        QVERIFY(janela.DBLookupComboBox1->isEnabled());
    }

    void gradeDoDia_data() { addEngineRows(); }
    void gradeDoDia()
    {
        QFETCH(int, engine);
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine(engine)));
        TF_ProducaoAutomatizada &janela = *bancada.janela;

        bancada.escolher(QStringLiteral("Linha Serial"));
        // The grid lists the chosen line's rows for the date in the date field, in the order
        // compared next.
        QTest::mouseClick(janela.btnatualizar, Qt::LeftButton);
        QCOMPARE(mensagensDaGrade(janela),
            QStringList({ QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança"),
                QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)"),
                QStringLiteral("Gerado Lote Entrada") }));
        auto celula = [&](int linha, int coluna, int papel = Qt::DisplayRole) {
            return janela.MainTable->index(linha, coluna).data(papel);
        };
        // Colours by code: ERROR_0001 light red, ERROR_0005 yellow, and a recorded box with no
        // background.
        QCOMPARE(celula(0, 0, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0x75, 0x75));
        QCOMPARE(celula(1, 0, Qt::BackgroundRole).value<QColor>(), QColor(0xFF, 0xFF, 0x80));
        QVERIFY(!celula(2, 0, Qt::BackgroundRole).isValid());
        // The box: net weight plus its own tare (the product has none), the box's order and number.
        QCOMPARE(celula(2, ModeloProducao::Serial).toString(), QStringLiteral("47"));
        QCOMPARE(celula(2, ModeloProducao::Produto).toString(), QStringLiteral("123"));
        // Gross weight is the net 0,950 plus the box's own 0,500 tare, giving 1,450.
        QCOMPARE(celula(2, ModeloProducao::PesoBruto).toString(), QStringLiteral("1,450"));
        QCOMPARE(celula(2, ModeloProducao::Tara).toString(), QStringLiteral("0,500"));
        QCOMPARE(celula(2, ModeloProducao::PesoLiquido).toString(), QStringLiteral("0,950"));
        QCOMPARE(celula(2, ModeloProducao::Qtd).toString(), QStringLiteral("12"));
        QCOMPARE(celula(2, ModeloProducao::OP).toString(), QStringLiteral("77"));
        QCOMPARE(celula(2, ModeloProducao::Numero).toString(), QStringLiteral("000000001"));
        // A refusal with a pre-label but no box shows the pre-label's net weight only.
        QCOMPARE(celula(1, ModeloProducao::PesoBruto).toString(), QString());
        QCOMPARE(celula(1, ModeloProducao::PesoLiquido).toString(), QStringLiteral("0,950"));

        // Under "TODAS" the three Serial rows are joined by another line's general error, which
        // sorts first and makes 4 rows.
        bancada.escolher(QStringLiteral("TODAS"));
        QTest::mouseClick(janela.btnatualizar, Qt::LeftButton);
        QCOMPARE(janela.MainTable->rowCount(), 4);
        QCOMPARE(mensagensDaGrade(janela).first(), QStringLiteral("ERROR_9999: Erro geral-sem conexão"));

        // Moving the date back a day empties the grid, so rows are filtered by the date field.
        janela.cxDateEdit1->setDate(QDate::currentDate().addDays(-1));
        QTest::mouseClick(janela.btnatualizar, Qt::LeftButton);
        QCOMPARE(janela.MainTable->rowCount(), 0);
    }

    // The demo plant's day: every line's boxes and refusals under "TODAS", coloured by code.
    void diaDeDemonstracao_data() { addEngineRows(); }
    // The window here has no scripted factories; it only reads the grid the demo data fills.
    void diaDeDemonstracao()
    {
        QFETCH(int, engine);
        auto plant = createPlant(db::Engine(engine), true);
        QVERIFY(plant);
        plant->bindDataBase();
        TF_ProducaoAutomatizada janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        // Six choices appear in the demo plant's line list.
        QCOMPARE(janela.DBLookupComboBox1->count(), 6);
        janela.escolherLinha(janela.DBLookupComboBox1->findText(QStringLiteral("TODAS")));
        QTest::mouseClick(janela.btnatualizar, Qt::LeftButton);
        // The 16 rows split exactly into 6 boxes, 1 used box and 9 general errors, so every row
        // falls into one of the three counted kinds.
        QCOMPARE(janela.MainTable->rowCount(), 16);
        int caixas = 0, usadas = 0, erros = 0;
        for (int linha = 0; linha < janela.MainTable->rowCount(); ++linha) {
            const QModelIndex indice = janela.MainTable->index(linha, ModeloProducao::Mensagem);
            const QColor cor = indice.data(Qt::BackgroundRole).value<QColor>();
            if (indice.data().toString() == QLatin1String("Gerado Lote Entrada")) {
                ++caixas;
                QVERIFY(!indice.data(Qt::BackgroundRole).isValid());
                QVERIFY(!janela.MainTable->index(linha, ModeloProducao::PesoBruto).data().toString().isEmpty());
            } else if (cor == corCaixaUtilizada) {
                ++usadas;
            } else if (cor == corErroGeral) {
                ++erros;
            }
        }
        QCOMPARE(caixas, 6);
        QCOMPARE(usadas, 1);
        QCOMPARE(erros, 9);
        // The station's own rows follow the demo's.
        QCOMPARE(station::ProximoIdProducaoAutomatica(), 17);
    }

    void reinicioAsuan()
    {
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        bancada.escolher(QStringLiteral("Linha Serial"));
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        // A Serial line does not arm the restart timer.
        QVERIFY(!janela.TimerThread->isActive());
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!janela.threadLeitura(), espera);

        bancada.escolher(QStringLiteral("Linha Asuan"));
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        QVERIFY(janela.TimerThread->isActive());
        // An Asuan line arms it at 1 500 000 ms, i.e. 25 minutes.
        QCOMPARE(janela.TimerThread->interval(), 1500000);
        QPointer<TThreadLeitura> primeira = janela.threadLeitura();
        QTRY_COMPARE_WITH_TIMEOUT(
            janela.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando Retorno..."), espera);
        // A box still being processed when the restart comes: the new thread starts only once the old one ended.
        std::atomic<bool> processando { false };
        // Holds each box for 500 ms, so the restart below arrives while the old thread is still
        // inside a box.
        bancada.roteiro->processar = [&processando](station::DadosCaixa &) {
            processando = true;
            QThread::msleep(500);
        };
        bancada.roteiro->adicionar({ QStringLiteral("LEITURA"), {}, {} });
        QTRY_VERIFY_WITH_TIMEOUT(processando.load(), espera);
        // Shortens the timer to fire almost at once instead of waiting 25 minutes.
        janela.TimerThread->start(10);
        QTRY_VERIFY_WITH_TIMEOUT(janela.threadLeitura() != primeira, espera);
        // When the new thread appears, the old one must already be gone or finished, which shows
        // the restart waits for it.
        QVERIFY(primeira.isNull() || primeira->isFinished());
        QTRY_VERIFY_WITH_TIMEOUT(primeira.isNull(), espera);
        QVERIFY(janela.threadLeitura());
        QTRY_COMPARE_WITH_TIMEOUT(
            janela.edtprogresso->text(), QStringLiteral("ERP Disponível - Aguardando Retorno..."), espera);
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Parar"));
        // After the restart the timer stays armed; the Stop click below disarms it.
        QVERIFY(janela.TimerThread->isActive());
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        QVERIFY(!janela.TimerThread->isActive());
    }

    void monitoragem()
    {
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        janela.mmMonitorar->setPlainText(QStringLiteral("antigo"));
        QTest::mouseClick(janela.cbMonitorar, Qt::LeftButton);
        QVERIFY(janela.cbMonitorar->isChecked());
        // Ticking the monitor box clears the earlier log text.
        QVERIFY(janela.mmMonitorar->toPlainText().isEmpty());
        bancada.escolher(QStringLiteral("Linha Serial"));
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        bancada.roteiro->adicionar({ QStringLiteral("LEITURA"), {}, {} });
        QTRY_VERIFY_WITH_TIMEOUT(
            janela.mmMonitorar->toPlainText().contains(QStringLiteral("Valor Retorno GetValue(PLC) valido: LEITURA")),
            espera);
        const QString primeira = janela.mmMonitorar->toPlainText().section(QLatin1Char('\n'), 0, 0);
        // Each log line starts with a dd/MM/yyyy hh:mm:ss:zzz stamp followed by ": ".
        const QRegularExpression formato(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d:\\d{3}: "));
        QVERIFY2(formato.match(primeira).hasMatch(), qPrintable(primeira));
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        // Stopping appends a closing "Finalizando Processo" entry as the last line.
        QVERIFY(janela.mmMonitorar->toPlainText().endsWith(QStringLiteral(": Finalizando Processo")));
    }

    // The last label sent, whatever thread sent it, drawn off that thread and shown beside the grid; hiding the
    // panel is remembered for the next window; the window gone, a label sent reaches nothing.
    void ultimaEtiqueta()
    {
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        QVERIFY(janela.cbUltimaEtiqueta->isChecked());
        QVERIFY(janela.imgUltimaEtiqueta->isVisible());
        QVERIFY(janela.imgUltimaEtiqueta->imagem().isNull());
        // The labels are sent from a plain std::thread, not a Qt one, to show that notifications
        // from any thread reach the window.
        std::thread trabalho([] {
            for (int largura : { 400, 1200 })
                labels::avisarEtiquetaEnviada(
                    { QStringLiteral("^XA^PW%1^LL300^FO10,10^GB100,100,100^FS^XZ").arg(largura), 12 });
        });
        // Joined before waiting, so both notifications are already sent; only the later, 1200-dot
        // one may end up shown.
        trabalho.join();
        // Only the newest label counts: the last picture shown is the 1200-dot one, at 12 dots per millimetre.
        QTRY_COMPARE_WITH_TIMEOUT(janela.imgUltimaEtiqueta->imagem().width(), 1200, espera);
        // 12 dots per millimetre is 12 000 dots per metre.
        QCOMPARE(janela.imgUltimaEtiqueta->imagem().dotsPerMeterX(), 12000);
        // The 100-thick box at 10,10 is filled solid, so the point 50,50 inside it must be black.
        QCOMPARE(qGray(janela.imgUltimaEtiqueta->imagem().pixel(50, 50)), 0);

        QTest::mouseClick(janela.cbUltimaEtiqueta, Qt::LeftButton);
        QVERIFY(!janela.imgUltimaEtiqueta->isVisible());
        // Once the window is destroyed, the notification below must reach no one and must not
        // fail.
        bancada.janela.reset();
        labels::avisarEtiquetaEnviada({ QStringLiteral("^XA^XZ"), 8 }); // no window listens any more
        TF_ProducaoAutomatizada outra;
        outra.show();
        // The new window starts with the panel hidden because the unchecked box was remembered.
        QVERIFY(!outra.cbUltimaEtiqueta->isChecked());
        QVERIFY(!outra.imgUltimaEtiqueta->isVisible());
        QTest::mouseClick(outra.cbUltimaEtiqueta, Qt::LeftButton);
        QVERIFY(outra.imgUltimaEtiqueta->isVisible());
    }

    // The log keeps its last lines only (monitor/maxLines), the oldest dropped.
    void monitoragemLimitada()
    {
        // The setting applies to windows built after it; the guard removes it so other tests see
        // the default.
        stationSettings()->setValue(QStringLiteral("monitor/maxLines"), 3);
        const auto restaurar = qScopeGuard([] { stationSettings()->remove(QStringLiteral("monitor/maxLines")); });
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        TF_ProducaoAutomatizada &janela = *bancada.janela;
        QTest::mouseClick(janela.cbMonitorar, Qt::LeftButton);
        for (int i = 1; i <= 5; ++i)
            janela.Monitoragem(QStringLiteral("linha %1").arg(i));
        const QStringList linhas = janela.mmMonitorar->toPlainText().split(QLatin1Char('\n'));
        QCOMPARE(linhas.size(), 3);
        QVERIFY(linhas.first().endsWith(QStringLiteral(": linha 3")));
        QVERIFY(linhas.last().endsWith(QStringLiteral(": linha 5")));
    }

    // Closing the window while its thread is inside a box: the box is still recorded, the thread ends and frees
    // itself, nothing it uses has gone (run under the address sanitizer too).
    void fecharDuranteExecucao_data() { addEngineRows(); }
    void fecharDuranteExecucao()
    {
        QFETCH(int, engine);
        // `dentro` signals that the thread entered the box step; `liberar` keeps it there until
        // the window is gone.
        QSemaphore dentro;
        QSemaphore liberar;
        Bancada bancada;
        // A failed check must not leave the thread blocked in the box step.
        const auto soltar = qScopeGuard([&] { liberar.release(); });
        QVERIFY(bancada.montar(db::Engine(engine)));
        // The box ends with ERROR_0008, so the recorded row can be told apart from any other.
        bancada.roteiro->processar = [&](DadosCaixa &caixa) {
            dentro.release();
            liberar.acquire();
            caixa.vERRO = Erros::ERROR_0008;
        };
        bancada.escolher(QStringLiteral("Linha Serial"));
        QTest::mouseClick(bancada.janela->btnInicio, Qt::LeftButton);
        QPointer<TThreadLeitura> thread = bancada.janela->threadLeitura();
        bancada.roteiro->adicionar({ QStringLiteral("LEITURA"), {}, {} });
        // Closing before the thread is inside the box would not test closing mid-box.
        QVERIFY(dentro.tryAcquire(1, 10000));

        // Releasing the window from the Bancada lets it delete itself on close without a second
        // delete.
        bancada.janela->setAttribute(Qt::WA_DeleteOnClose);
        QPointer<TF_ProducaoAutomatizada> janela = bancada.janela.release();
        QVERIFY(janela->close());
        QTRY_VERIFY_WITH_TIMEOUT(janela.isNull(), espera);
        // The window is gone while the thread is still alive and blocked.
        QVERIFY(thread);
        liberar.release();
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), espera);
        // The box finished after the window closed and was still recorded, with its PLC text and
        // its Serial line.
        const QVariantMap linha = linhasProducaoAutomatica().last();
        QCOMPARE(linha.value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0008.texto);
        QCOMPARE(linha.value(QStringLiteral("string_plc")).toString(), QStringLiteral("LEITURA"));
        QCOMPARE(linha.value(QStringLiteral("id_linha_producao")).toLongLong(), Linhas::Serial);
        // The scripted step was ended exactly once.
        QCOMPARE(bancada.roteiro->encerrar.load(), 1);
    }

    void tabelaDeErrosNaPrevia()
    {
        Bancada bancada;
        QVERIFY(bancada.montar(db::Engine::Sqlite));
        int paginas = 0;
        // Queued before the click because the click opens the preview modally and blocks. The
        // timer runs inside that modal loop, waits up to 10 s for a drawn page, then closes the
        // preview so the click can return.
        QTimer::singleShot(0, this, [&] {
            auto *previa = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
            if (!previa)
                return;
            if (!QTest::qWaitFor([&] { return previa->paginas() > 0; }, 10000))
                qWarning("the preview drew no page");
            paginas = previa->paginas();
            previa->close();
        });
        QTest::mouseClick(bancada.janela->btnTabelaErros, Qt::LeftButton);
        QVERIFY(paginas >= 1);
        // The error report holds 30 lines and has its logo loaded.
        QCOMPARE(bancada.janela->ppRListError.linhas.size(), 30);
        QVERIFY(bancada.janela->ppRListError.logotipoCarregado());
        // After closing, no preview is left as a child of the window.
        QVERIFY(!bancada.janela->findChild<TF_Preview *>());
    }
};

QTEST_MAIN(TstJanelaEstacao)
#include "tst_janelaestacao.moc"
