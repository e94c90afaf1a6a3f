// The module as the host sees it: loaded with dlopen (not linked in), driven through its three exports.

#include "Query.h"
#include "TestPlant.h"

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QTest>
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
} // namespace

class TestExports : public QObject
{
    Q_OBJECT

    void *module = nullptr;
    DBSyncFn dbSync = nullptr;
    OpenFn open = nullptr;
    ExitFn libExit = nullptr;

private slots:
    void initTestCase()
    {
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

    void libExitFreesOnce()
    {
        libExit();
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
