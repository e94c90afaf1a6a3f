// The module as the host sees it: loaded with dlopen (not linked in), driven through its three exports.

#include "Connection.h"
#include "DispositivosDeTeste.h"
#include "Query.h"
#include "TestPlant.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <dlfcn.h>
#include <functional>

using namespace korva;
using namespace korva::db;

namespace {
using DBSyncFn = void (*)(void *, QSqlDatabase *, void *);
using OpenFn = void (*)(void *, bool);
using ExitFn = void (*)();

QWidget *findStationWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String("F_ProducaoAutomatizada"))
            return widget;
    }
    return nullptr;
}

QStringList moduleWindows()
{
    QStringList names;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName().startsWith(QLatin1String("F_")))
            names << widget->objectName();
    }
    names.sort();
    return names;
}

// Answers whatever modal window appears: records what it was and closes it.
class ModalWatcher : public QObject
{
public:
    QStringList seen;
    ModalWatcher()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            if (auto *box = qobject_cast<QMessageBox *>(modal))
                seen << box->text();
            else
                seen << modal->objectName();
            if (auto *dialog = qobject_cast<QDialog *>(modal))
                dialog->reject();
        });
        timer.start(20);
    }

private:
    QTimer timer;
};

// Picks the demo's serial line in the station window and presses "Iniciar".
void iniciarLinhaSerial(QWidget *janela)
{
    auto *linhas = janela->findChild<QComboBox *>(QStringLiteral("DBLookupComboBox1"));
    const int linha = linhas->findText(QStringLiteral("Linha 05 - Balança e Leitor"));
    linhas->setCurrentIndex(linha);
    emit linhas->activated(linha);
    janela->findChild<QAbstractButton *>(QStringLiteral("btnInicio"))->click();
}

// Holds the plant's write lock from a connection of its own, so that the station's next record waits for it; lets
// go a second after it is told to.
class TravaDaPlanta
{
public:
    explicit TravaDaPlanta(const PlantConfig &config)
        : m_thread(QThread::create([this, config] { segurar(config); }))
    {
        m_thread->start();
    }
    ~TravaDaPlanta()
    {
        m_soltar.release();
        m_thread->wait();
    }
    bool travada() { return m_travada.tryAcquire(1, 30000) && erro.isEmpty(); }
    void soltarEmUmSegundo() { m_soltar.release(); }
    QString erro;

private:
    void segurar(const PlantConfig &config)
    {
        const QString nome = QStringLiteral("trava-da-planta");
        try {
            QSqlDatabase db = openPlant(config, nome);
            QSqlQuery query(db);
            const bool ok = config.engine == Engine::Sqlite ? query.exec(QStringLiteral("BEGIN IMMEDIATE"))
                                                            : query.exec(QStringLiteral("BEGIN"))
                    && query.exec(QStringLiteral("LOCK TABLE korva_pcp.producao_automatica IN EXCLUSIVE MODE"));
            if (!ok)
                erro = query.lastError().text();
            m_travada.release();
            m_soltar.tryAcquire(1, 60000);
            QThread::msleep(1000);
            query.exec(QStringLiteral("COMMIT"));
        } catch (const std::exception &e) {
            erro = QString::fromUtf8(e.what());
            m_travada.release();
        }
        closePlant(nome);
    }

    QSemaphore m_travada;
    QSemaphore m_soltar;
    std::unique_ptr<QThread> m_thread;
};

// The operator of the demo plant's serial line, through the window's own controls: picks the line, presses
// "Iniciar", has the simulated reader send a reading once the station waits, and once the box is being processed
// does what the test asks (closing the window, for one). Message boxes on the way are noted and answered.
class Operador : public QObject
{
public:
    Operador(test::Simulador &leitor, QString leitura, std::function<void(QWidget *)> acao)
        : m_leitor(leitor)
        , m_leitura(std::move(leitura))
        , m_acao(std::move(acao))
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { passo(); });
        m_timer.start(20);
    }
    bool feito() const { return m_etapa == Feito; }
    QStringList mensagens;

private:
    enum Etapa { Iniciar, Aguardar, Processar, Feito };

    void passo()
    {
        if (auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            mensagens << caixa->text();
            caixa->accept();
            return;
        }
        // The module's own message window, which label jobs and devices use.
        if (auto *outra = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            outra && outra->objectName() != QLatin1String("F_ProducaoAutomatizada")) {
            auto *texto = outra->findChild<QLabel *>(QStringLiteral("lblMsg"));
            mensagens << (texto ? texto->text() : outra->windowTitle());
            outra->reject();
            return;
        }
        QWidget *janela = findStationWindow();
        if (!janela || !janela->isVisible() || m_etapa == Feito)
            return;
        // A station that never gets this far is closed, so that the test ends and reports why.
        if (m_prazo.hasExpired()) {
            mensagens << QStringLiteral("timed out")
                      << janela->findChild<QPlainTextEdit *>(QStringLiteral("mmMonitorar"))->toPlainText();
            m_etapa = Feito;
            janela->close();
            return;
        }
        const QString status = janela->findChild<QLineEdit *>(QStringLiteral("edtprogresso"))->text();
        switch (m_etapa) {
        case Iniciar:
            iniciarLinhaSerial(janela);
            m_etapa = Aguardar;
            break;
        case Aguardar:
            // The reading goes once the cycle has emptied the receive fields, just after it says it waits.
            if (status == QStringLiteral("ERP Disponível - Aguardando...") && ++m_vezes > 5) {
                m_leitor.comando(m_leitura);
                m_etapa = Processar;
            }
            break;
        case Processar:
            if (status == QStringLiteral("Lendo Peso...")) {
                m_etapa = Feito;
                m_acao(janela);
            }
            break;
        case Feito:
            break;
        }
    }

    test::Simulador &m_leitor;
    QString m_leitura;
    std::function<void(QWidget *)> m_acao;
    Etapa m_etapa = Iniciar;
    int m_vezes = 0;
    QDeadlineTimer m_prazo { 60000 };
    QTimer m_timer;
};

// A box of the demo's serial line: product 1002 on its free pre-label 50002, 12 pieces.
const QString leitura = QStringLiteral("0000010020000050002R1012%");

// Rows of the serial line's outcomes: every box the station handles leaves one, whatever became of it.
int linhasDaLinhaSerial(const QSqlDatabase &db)
{
    Query query(db);
    query << "SELECT COUNT(*) FROM korva_pcp.producao_automatica WHERE id_linha_producao = 5";
    query.exec();
    return query.next() ? query.value(0).toInt() : -1;
}

// Points the demo plant's label printers at the given port of this machine.
void apontarImpressora(const QSqlDatabase &db, quint16 porta)
{
    Query query(db);
    query << "UPDATE korva_pcp.parametro_balanca SET porta_impressora_1 = :porta";
    query.bind(QStringLiteral("porta"), QStringLiteral("127.0.0.1:%1").arg(porta)).exec();
}
} // namespace

class TestExports : public QObject
{
    Q_OBJECT

    QTemporaryDir pastas;
    test::ParSerial parLeitor;
    test::ParSerial parBalanca;
    test::Simulador balanca;
    test::Simulador leitor;

    void *module = nullptr;
    DBSyncFn dbSync = nullptr;
    OpenFn open = nullptr;
    ExitFn libExit = nullptr;

private slots:
    // The demo plant's serial line as tools/sim/demo-serial.sh wires it. Every device process starts here, before
    // the test runs threads.
    void initTestCase()
    {
        test::isolarPastasDoUsuario(pastas.path());
        QVERIFY2(parLeitor.iniciar(), qPrintable(parLeitor.erro));
        QVERIFY2(parBalanca.iniciar(), qPrintable(parBalanca.erro));
        test::definirAlias(QStringLiteral("COM1"), parBalanca.a);
        test::definirAlias(QStringLiteral("COM2"), parLeitor.a);
        QVERIFY2(balanca.balancaEm(parBalanca.b), qPrintable(balanca.erro));
        QVERIFY2(leitor.iniciar(QStringLiteral(KORVA_SIM_LEITOR), { QStringLiteral("--serial"), parLeitor.b }),
            qPrintable(leitor.erro));
        // The station the demo plant is made for.
        qputenv("ClientName", "ESTACAO-TESTE");

        QVERIFY(moduleWindows().isEmpty());
        module = dlopen(KORVA_MODULE_FILE, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(module, dlerror());
        dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
        open = reinterpret_cast<OpenFn>(dlsym(module, "Ex_F_ProducaoAutomatizada"));
        libExit = reinterpret_cast<ExitFn>(dlsym(module, "LibExit"));
        QVERIFY(dbSync && open && libExit);
    }

    // The load-time block runs once the host's loop turns (or at the first export), after every unit of the
    // module is initialised.
    void loadCreatedTheWindowsHidden()
    {
        QTRY_COMPARE(moduleWindows(),
            (QStringList {
                "F_Erro", "F_PesquisaGlobal", "F_PesquisaGlobal2", "F_PesquisaGlobal5", "F_PesquisaGlobal5Report" }));
        for (QWidget *widget : QApplication::topLevelWidgets())
            QVERIFY(!widget->isVisible());
        QCOMPARE(QLocale().toString(QDate(2026, 3, 7), QLocale::ShortFormat), QStringLiteral("07/03/2026"));
    }

    void stationWindow_data() { test::addEngineRows(); }
    void stationWindow()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        {
            Query rows(plant->db);
            rows << "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)";
            rows.exec();
        }
        dbSync(nullptr, &plant->db, nullptr);
        {
            Query left(plant->db);
            left << "SELECT COUNT(*) FROM korva.korva_session";
            left.exec();
            QVERIFY(left.next());
            QCOMPARE(left.value(0).toInt(), 0);
        }

        // Non-modal: shown at once, frees itself when closed.
        open(nullptr, false);
        QWidget *station = findStationWindow();
        QVERIFY(station && station->isVisible());
        QPointer<QWidget> guard(station);
        station->close();
        QTRY_VERIFY(guard.isNull());

        // Modal: shown when the clocks agree, and gone afterwards.
        {
            ModalWatcher watcher;
            open(nullptr, true);
            QCOMPARE(watcher.seen, QStringList { "F_ProducaoAutomatizada" });
        }
        QTRY_VERIFY(!moduleWindows().contains(QStringLiteral("F_ProducaoAutomatizada")));
    }

    void clockCheck_data()
    {
        QTest::addColumn<int>("minutes"); // server clock minus local clock
        QTest::addColumn<bool>("shown");
        QTest::newRow("2h59 ahead") << 179 << true;
        QTest::newRow("3h01 ahead") << 181 << false;
        QTest::newRow("3h01 behind") << -181 << false;
    }
    void clockCheck()
    {
        if (!test::postgresAvailable())
            QSKIP("needs a PostgreSQL server whose session clock can be shifted");
        QFETCH(int, minutes);
        QFETCH(bool, shown);
        auto plant = test::createPlant(Engine::Postgres);
        QVERIFY(plant);
        dbSync(nullptr, &plant->db, nullptr);
        // The server's local time follows the session's time zone: shift it by the wanted difference.
        const int offset = QDateTime::currentDateTime().offsetFromUtc() / 60 + minutes;
        Query zone(plant->db);
        zone << QStringLiteral("SET TIME ZONE INTERVAL '%1%2:%3' HOUR TO MINUTE")
                    .arg(offset < 0 ? "-" : "+")
                    .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                    .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
        zone.exec();

        ModalWatcher watcher;
        open(nullptr, true);
        QCOMPARE(watcher.seen,
            QStringList { shown ? QStringLiteral("F_ProducaoAutomatizada")
                                : QStringLiteral("Data/hora do servidor é muito diferente do computador local.") });
        QTRY_VERIFY(!moduleWindows().contains(QStringLiteral("F_ProducaoAutomatizada")));

        // Non-modal opening never asks the clock.
        watcher.seen.clear();
        open(nullptr, false);
        QVERIFY(moduleWindows().contains(QStringLiteral("F_ProducaoAutomatizada")));
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (widget->objectName() == QLatin1String("F_ProducaoAutomatizada"))
                widget->close();
        }
        QTRY_VERIFY(!moduleWindows().contains(QStringLiteral("F_ProducaoAutomatizada")));
        QVERIFY(watcher.seen.isEmpty());
    }

    void failuresReachTheHost()
    {
        QSqlDatabase closed;
        bool thrown = false;
        try {
            dbSync(nullptr, &closed, nullptr);
        } catch (const std::exception &) {
            thrown = true;
        }
        QVERIFY(thrown);
    }

    // A device the station cannot open is told to the operator by the loaded module, in the warning box.
    void missingReaderIsWarned()
    {
        auto plant = test::createPlant(Engine::Sqlite, true);
        QVERIFY(plant);
        dbSync(nullptr, &plant->db, nullptr);
        test::definirAlias(QStringLiteral("COM2"), QStringLiteral("/dev/korva-leitor-ausente"));
        const auto religar = qScopeGuard([this] { test::definirAlias(QStringLiteral("COM2"), parLeitor.a); });
        QStringList avisos;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            if (auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                avisos << caixa->windowTitle() + QLatin1Char('|') + QString::number(caixa->icon()) + QLatin1Char('|')
                        + caixa->text();
                caixa->accept();
            } else if (auto *outra = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                       outra && outra->objectName() != QLatin1String("F_ProducaoAutomatizada")) {
                avisos << outra->windowTitle();
                outra->reject();
            }
        });
        vigia.start(20);
        open(nullptr, false);
        QPointer<QWidget> janela = findStationWindow();
        QVERIFY(janela);
        iniciarLinhaSerial(janela);
        QTRY_VERIFY(!avisos.isEmpty());
        QCOMPARE(avisos.first(),
            QStringLiteral(
                ".:: Advertência ::.|%1|Leitor Serial parametrizado \"COM2\" não existe ou está indisponível.")
                .arg(int(QMessageBox::Warning)));
        janela->close();
        QTRY_VERIFY(janela.isNull());
    }

    // Closing a modal station while its thread records a box: the export returns once the thread has ended, with
    // the box recorded, so that the host's LibExit that follows takes nothing from under it.
    void modalClosedMidBox_data() { test::addEngineRows(); }
    void modalClosedMidBox()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        dbSync(nullptr, &plant->db, nullptr);
        const int antes = linhasDaLinhaSerial(plant->db);
        QTcpServer impressora;
        QVERIFY(impressora.listen(QHostAddress::LocalHost));
        apontarImpressora(plant->db, impressora.serverPort());
        QTest::failOnWarning(QRegularExpression(QStringLiteral("did not end in time")));
        TravaDaPlanta trava(plant->config);
        QVERIFY2(trava.travada(), qPrintable(trava.erro));

        Operador operador(leitor, leitura, [&](QWidget *janela) {
            trava.soltarEmUmSegundo();
            janela->close();
        });
        open(nullptr, true);
        QVERIFY2(operador.mensagens.isEmpty(), qPrintable(operador.mensagens.join(QLatin1Char('|'))));
        QCOMPARE(linhasDaLinhaSerial(plant->db), antes + 1);
    }

    // The same with the printer down: the box's label job tells the operator while the export waits for the thread,
    // and so does the error label of the box's refusal for its unprinted label. The wait serves both messages, and the
    // export returns once they are answered, with the thread ended: the box and its refusal recorded.
    void modalClosedWithPrinterDown()
    {
        auto plant = test::createPlant(Engine::Sqlite, true);
        QVERIFY(plant);
        dbSync(nullptr, &plant->db, nullptr);
        quint16 fechada = 0;
        {
            QTcpServer livre;
            QVERIFY(livre.listen(QHostAddress::LocalHost));
            fechada = livre.serverPort();
        }
        apontarImpressora(plant->db, fechada);
        const int antes = linhasDaLinhaSerial(plant->db);
        TravaDaPlanta trava(plant->config);
        QVERIFY2(trava.travada(), qPrintable(trava.erro));

        Operador operador(leitor, leitura, [&](QWidget *janela) {
            trava.soltarEmUmSegundo();
            janela->close();
        });
        QTest::failOnWarning(QRegularExpression(QStringLiteral("did not end in time")));
        open(nullptr, true);
        const QString vistas = operador.mensagens.join(QLatin1Char('|'));
        QCOMPARE(operador.mensagens.size(), 2);
        for (const QString &mensagem : std::as_const(operador.mensagens))
            QVERIFY2(mensagem.contains(QStringLiteral("Problemas ao abrir conexão com a porta")), qPrintable(vistas));
        QCOMPARE(linhasDaLinhaSerial(plant->db), antes + 2);
    }

    // LibExit while a non-modal station records a box: the box is recorded before the connection goes. Then the
    // load-time objects are freed, once: a second call finds nothing.
    void libExitWaitsForTheBoxThenFreesOnce()
    {
        auto plant = test::createPlant(Engine::Sqlite, true);
        QVERIFY(plant);
        dbSync(nullptr, &plant->db, nullptr);
        QTcpServer impressora;
        QVERIFY(impressora.listen(QHostAddress::LocalHost));
        apontarImpressora(plant->db, impressora.serverPort());
        const int antes = linhasDaLinhaSerial(plant->db);
        TravaDaPlanta trava(plant->config);
        QVERIFY2(trava.travada(), qPrintable(trava.erro));
        open(nullptr, false);
        Operador operador(leitor, leitura, [](QWidget *) {});
        QVERIFY(QTest::qWaitFor([&] { return operador.feito(); }, 60000));
        QVERIFY2(operador.mensagens.isEmpty(), qPrintable(operador.mensagens.join(QLatin1Char('|'))));

        trava.soltarEmUmSegundo();
        libExit();
        QCOMPARE(linhasDaLinhaSerial(plant->db), antes + 1);
        // The station window is the host's to close; the load-time windows are gone.
        QTRY_COMPARE(moduleWindows(), QStringList { "F_ProducaoAutomatizada" });
        findStationWindow()->close();
        QTRY_VERIFY(moduleWindows().isEmpty());
        libExit(); // nothing left: nothing freed, nothing broken
        QVERIFY(moduleWindows().isEmpty());
    }

    // Once unloaded, the exports tell the host so instead of reaching for what LibExit freed.
    void exportsAfterLibExitFail()
    {
        auto plant = test::createPlant(Engine::Sqlite);
        QVERIFY(plant);
        for (const auto &call :
            std::initializer_list<std::function<void()>> { [&] { dbSync(nullptr, &plant->db, nullptr); },
                [&] { open(nullptr, true); }, [&] { open(nullptr, false); } }) {
            QString failure;
            try {
                call();
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
            QCOMPARE(failure, QStringLiteral("O módulo já foi encerrado (LibExit)."));
        }
        QVERIFY(moduleWindows().isEmpty());
    }
};

QTEST_MAIN(TestExports)
#include "tst_exports.moc"
