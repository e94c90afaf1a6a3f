#include "TestPlant.h"

#include "Aliases.h"
#include "Connection.h"
#include "Error.h"
#include "PlantBuilder.h"
#include "Query.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <atomic>

namespace korva::test {

static db::PlantConfig serverConfig(const QString &database)
{
    db::PlantConfig config;
    config.engine = db::Engine::Postgres;
    config.host = qEnvironmentVariable("KORVA_TEST_PGHOST", QStringLiteral("localhost"));
    config.port
        = qEnvironmentVariableIntValue("KORVA_TEST_PGPORT") ? qEnvironmentVariableIntValue("KORVA_TEST_PGPORT") : 5432;
    config.user = qEnvironmentVariable("KORVA_TEST_PGUSER", QStringLiteral("korva_test"));
    config.password = qEnvironmentVariable("KORVA_TEST_PGPASSWORD", QStringLiteral("korva_test"));
    config.database = database;
    return config;
}

// Runs one statement on the server's maintenance database.
static bool maintenance(const QString &statement, QString *error = nullptr)
{
    static std::atomic<int> serial { 0 };
    const QString name = QStringLiteral("korva-test-maintenance-%1").arg(++serial);
    bool ok = false;
    {
        const db::PlantConfig config = serverConfig(QStringLiteral("postgres"));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        db.setUserName(config.user);
        db.setPassword(config.password);
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
        if (db.open()) {
            QSqlQuery query(db);
            ok = query.exec(statement);
            if (!ok && error)
                *error = query.lastError().text();
        } else if (error) {
            *error = db.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

bool postgresAvailable()
{
    static const bool available = [] {
        QString error;
        const bool ok = maintenance(QStringLiteral("SELECT 1"), &error);
        if (!ok && qEnvironmentVariableIsSet("KORVA_REQUIRE_POSTGRES"))
            qFatal("PostgreSQL test server unreachable: %s", qPrintable(error));
        if (!ok)
            qWarning("PostgreSQL test server unreachable, testing SQLite only: %s", qPrintable(error));
        return ok;
    }();
    return available;
}

void addEngineRows()
{
    QTest::addColumn<int>("engine");
    QTest::newRow("sqlite") << int(db::Engine::Sqlite);
    if (postgresAvailable())
        QTest::newRow("postgresql") << int(db::Engine::Postgres);
}

void TestPlant::bindDataBase() const
{
    db::Aliases::adopt(db::DataBase, db);
}

TestPlant::~TestPlant()
{
    db::Aliases::release(db::DataBase);
    db = QSqlDatabase();
    db::closePlant(connectionName);
    if (!pgDatabase.isEmpty())
        maintenance(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
}

std::unique_ptr<TestPlant> createPlant(db::Engine engine, bool demo)
{
    static std::atomic<int> serial { 0 };
    const int number = ++serial;
    auto plant = std::make_unique<TestPlant>();
    plant->connectionName = QStringLiteral("korva-test-%1").arg(number);
    if (engine == db::Engine::Sqlite) {
        plant->config.engine = db::Engine::Sqlite;
        plant->config.folder = plant->folder.path();
        plant->config.user = QStringLiteral("korva_test");
    } else {
        plant->pgDatabase = QStringLiteral("korva_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(number);
        QString error;
        if (!maintenance(QStringLiteral("CREATE DATABASE %1").arg(plant->pgDatabase), &error)) {
            QTest::qFail(qPrintable(QStringLiteral("cannot create test database: ") + error), __FILE__, __LINE__);
            return nullptr;
        }
        plant->config = serverConfig(plant->pgDatabase);
    }
    try {
        plant->db = db::openPlant(plant->config, plant->connectionName, true);
        db::PlantBuilder builder(plant->db);
        builder.create();
        if (demo)
            builder.loadDemo(QStringLiteral("ESTACAO-TESTE"), plant->config.user);
    } catch (const std::exception &e) {
        QTest::qFail(qPrintable(QStringLiteral("cannot create test plant: ") + messageOf(e)), __FILE__, __LINE__);
        return nullptr;
    }
    return plant;
}

QVariant scalarOn(const QSqlDatabase &db, const QString &sql)
{
    db::Query query(db);
    query << sql;
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

int runTests(std::initializer_list<QObject *> tests, int argc, char *argv[])
{
    int status = 0;
    for (QObject *test : tests)
        status |= QTest::qExec(test, argc, argv);
    return status;
}

} // namespace korva::test
