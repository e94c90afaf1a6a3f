// The data module's session work: the host's rows consumed, the parameters replaced, the language, and the
// session company seen by connections of other threads.

#include "Aliases.h"
#include "Connection.h"
#include "Error.h"
#include "ModuleObjects.h"
#include "Query.h"
#include "TDataModule_Library.h"
#include "TestPlant.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace korva;
using namespace korva::db;

class TestDataModule : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    void writeRow(const QString &name, const QVariant &value, int order)
    {
        Query insert(plant->db);
        insert << "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (:n, :v, :o)";
        insert.bind(QStringLiteral("n"), name).bind(QStringLiteral("v"), value).bind(QStringLiteral("o"), order).exec();
    }

    QStringList remainingNames()
    {
        Query query(plant->db);
        query << "SELECT name FROM korva.korva_session ORDER BY name";
        query.exec();
        QStringList names;
        while (query.next())
            names << query.value(0).toString();
        return names;
    }

private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
    }
    void cleanup() { plant.reset(); }

    void sessionRowsAreConsumed()
    {
        writeRow(QStringLiteral("*BDE*USER NAME"), QStringLiteral("operador"), 2);
        writeRow(QStringLiteral("*BDE*SERVER NAME"), QStringLiteral("planta01"), 1);
        writeRow(QStringLiteral("*BDE*EMPTY*BDE*"), QVariant(QMetaType(QMetaType::QString)), 3);
        writeRow(QStringLiteral("*bde*LOWER"), QStringLiteral("x"), 4);
        writeRow(QStringLiteral("OTHER"), QStringLiteral("y"), 5);

        TDataModule_Library module;
        QCOMPARE(module.params().first(), QStringLiteral("NET PROTOCOL=TNS"));
        module.DBSync(&plant->db);
        QCOMPARE(module.params(), (QStringList { "SERVER NAME=planta01", "USER NAME=operador", "EMPTY=" }));
        QCOMPARE(remainingNames(), (QStringList { "*bde*LOWER", "OTHER" }));
        QCOMPARE(module.activeLanguage(), 1);
        QVERIFY(plant->db.isOpen());

        // A second call reads only what the host wrote since; with nothing written, the list is empty.
        module.DBSync(&plant->db);
        QCOMPARE(module.params(), QStringList());
        writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
        module.DBSync(&plant->db);
        QCOMPARE(module.params(), QStringList { "LANGUAGE=2" });
        QCOMPARE(module.activeLanguage(), 2);

        // Releasing the module leaves the host's connection open.
        module.closeDatabase();
        QVERIFY(plant->db.isOpen());
        QVERIFY(!Aliases::isBound(DataBase));
    }

    void otherConnectionsRowsAreNotRead()
    {
        if (plant->engine() != Engine::Postgres)
            return; // a SQLite plant is one station's
        const QSqlDatabase other = openPlant(plant->config, QStringLiteral("other-host"));
        test::scalarOn(other,
            QStringLiteral(
                "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
        writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
        TDataModule_Library module;
        module.DBSync(&plant->db);
        QCOMPARE(module.params(), QStringList { "LANGUAGE=2" });
        QCOMPARE(test::scalarOn(other, QStringLiteral("SELECT c_value FROM korva.korva_session")).toString(),
            QStringLiteral("3"));
        closePlant(QStringLiteral("other-host"));
    }

    // A host that crashed leaves its rows behind, and its backend's process id may come back to another station's
    // connection: that station still reads only what its own host wrote.
    void crashedHostsRowsAreNeverRead()
    {
        if (plant->engine() != Engine::Postgres)
            return; // a SQLite plant is one station's
        test::scalarOn(openPlant(plant->config, QStringLiteral("crashed-host")),
            QStringLiteral(
                "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', '3', 1)"));
        closePlant(QStringLiteral("crashed-host"));
        {
            Query reuse(plant->db);
            reuse << "UPDATE korva.korva_session_linhas SET sessao = :pid";
            reuse.bind(
                QStringLiteral("pid"), test::scalarOn(plant->db, QStringLiteral("SELECT pg_backend_pid()")).toString());
            reuse.exec();
        }
        writeRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("2"), 1);
        TDataModule_Library module;
        module.DBSync(&plant->db);
        QCOMPARE(module.params(), QStringList { "LANGUAGE=2" });
        QCOMPARE(
            test::scalarOn(plant->db, QStringLiteral("SELECT COUNT(*) FROM korva.korva_session_linhas")).toInt(), 1);
    }

    // DBSync onto another database: a worker thread's next statement runs there too.
    void threadsFollowARebinding()
    {
        auto second = test::createPlant(plant->engine());
        QVERIFY(second);
        test::scalarOn(second->db,
            QStringLiteral("INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES ('SEGUNDA', 1)"));
        TDataModule_Library module;
        module.DBSync(&plant->db);
        QList<int> marks;
        QString failure;
        QThread *worker = QThread::create([&] {
            try {
                for (int i = 0; i < 2; ++i) {
                    Query query;
                    query << "SELECT COUNT(*) FROM korva.usuario_empresa WHERE usuario = 'SEGUNDA'";
                    query.exec();
                    marks << (query.next() ? query.value(0).toInt() : -1);
                    if (i == 0)
                        QMetaObject::invokeMethod(
                            &module, [&] { module.DBSync(&second->db); }, Qt::BlockingQueuedConnection);
                }
            } catch (const std::exception &e) {
                failure = messageOf(e);
            }
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(worker->isFinished(), 30000);
        delete worker;
        QCOMPARE(failure, QString());
        QCOMPARE(marks, (QList<int> { 0, 1 }));
    }

    void language_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("language");
        QTest::newRow("3") << QVariant("3") << "English";
        QTest::newRow("2") << QVariant("2") << "Spanish";
        QTest::newRow("not a number") << QVariant("en") << "Portuguese";
        QTest::newRow("absent") << QVariant() << "Portuguese";
    }
    void language()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, language);
        if (value.isValid())
            writeRow(QStringLiteral("*BDE*LANGUAGE"), value, 1);
        TDataModule_Library module;
        module.DBSync(&plant->db);
        QCOMPARE(module.activeLanguageName(), language);
    }

    void otherThreadsSeeTheSessionCompany()
    {
        TDataModule_Library module;
        module.DBSync(&plant->db);
        module.SetEmpresa(7);

        QVariant seen;
        QString failure;
        QThread *worker = QThread::create([&] {
            try {
                Query query;
                query << "SELECT pkg_korva_get_empresa() AS empresa FROM dual";
                query.exec();
                seen = query.next() ? query.value(0) : QVariant();
            } catch (const std::exception &e) {
                failure = messageOf(e);
            }
        });
        worker->start();
        QVERIFY(worker->wait(30000));
        delete worker;
        QCOMPARE(failure, QString());
        QCOMPARE(seen.toInt(), 7);

        // A company set later reaches a thread's existing connection before its next statement.
        QList<int> companies;
        QThread *longLived = QThread::create([&] {
            for (int i = 0; i < 2; ++i) {
                Query query;
                query << "SELECT pkg_korva_get_empresa() AS empresa FROM dual";
                query.exec();
                companies << (query.next() ? query.value(0).toInt() : -1);
                if (i == 0)
                    QMetaObject::invokeMethod(
                        &module, [&] { module.SetEmpresa(3); }, Qt::BlockingQueuedConnection);
            }
        });
        longLived->start();
        QTRY_VERIFY_WITH_TIMEOUT(longLived->isFinished(), 30000);
        delete longLived;
        QCOMPARE(companies, (QList<int> { 7, 3 }));
        module.SetEmpresa(0); // passed to the server as it is
        QCOMPARE(Aliases::sessionCompany(DataBase).toInt(), 0);
    }

    void connectsByItsParametersBeforeDBSync()
    {
        TDataModule_Library module;
        QStringList params { QStringLiteral("DEFAULT COMPANY=4"), QStringLiteral("USER NAME=") + plant->config.user };
        if (plant->engine() == Engine::Sqlite) {
            params << QStringLiteral("ENGINE=sqlite") << QStringLiteral("PLANT FOLDER=") + plant->config.folder;
        } else {
            params << QStringLiteral("ENGINE=postgresql") << QStringLiteral("SERVER NAME=") + plant->config.host
                   << QStringLiteral("PORT=%1").arg(plant->config.port)
                   << QStringLiteral("DATABASE NAME=") + plant->config.database;
            qputenv("KORVA_DB_PASSWORD", plant->config.password.toUtf8());
        }
        module.setParams(params);
        // The first statement that names the alias connects, and the session gets the default company.
        Query query;
        query << "SELECT pkg_korva_get_empresa() AS empresa FROM dual";
        query.exec();
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 4);
        qunsetenv("KORVA_DB_PASSWORD");
    }
};

// Three hours either way pass; a minute more does not.
class TestClock : public QObject
{
    Q_OBJECT
private slots:
    void boundaries_data()
    {
        QTest::addColumn<int>("minutes");
        QTest::addColumn<bool>("aceitavel");
        for (const auto &[m, ok] : std::initializer_list<std::pair<int, bool>> { { 0, true }, { 179, true },
                 { 180, true }, { 181, false }, { -180, true }, { -181, false }, { -3 * 1440, false } })
            QTest::addRow("%d min", m) << m << ok;
    }
    void boundaries()
    {
        QFETCH(int, minutes);
        QFETCH(bool, aceitavel);
        const QDateTime local(QDate(2026, 12, 15), QTime(10, 0));
        QCOMPARE(korva::module::relogioAceitavel(local.addSecs(minutes * 60), local), aceitavel);
    }
};

// The grid texts file: the second language of the file, or the only one; nothing without the file.
class TestLocalizer : public QObject
{
    Q_OBJECT
private slots:
    void chosenLanguage_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::newRow("two") << QByteArray(
            "[English]\nGroupBy=Group by, please\n[Portuguese]\nGroupBy=Agrupar, por favor\n")
                             << "Portuguese"
                             << "Agrupar, por favor";
        QTest::newRow("one") << QByteArray("[Spanish]\nGroupBy=Agrupar\n") << "Spanish"
                             << "Agrupar";
        QTest::newRow("none") << QByteArray("; empty\n") << ""
                              << "fallback";
    }
    void chosenLanguage()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("traducaodevexpress.ini")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        TDataModule_Library module;
        module.loadLocalizer(file.fileName());
        QCOMPARE(module.localizerLanguage(), language);
        QCOMPARE(module.localizedText(QStringLiteral("GroupBy"), QStringLiteral("fallback")), text);
    }

    void unreadableFileIsAnError()
    {
        TDataModule_Library module;
        QVERIFY_THROWS_EXCEPTION(Error, module.loadLocalizer(QStringLiteral("/nonexistent/traducaodevexpress.ini")));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TestClock clock;
    TestLocalizer localizer;
    TestDataModule module;
    return test::runTests({ &clock, &localizer, &module }, argc, argv);
}

#include "tst_datamodule.moc"
