#pragma once

#include "PlantConfig.h"

#include <QSqlDatabase>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace korva::test {

// A fresh plant for one test: SQLite in a temporary folder, or a new PostgreSQL database on the test server
// (KORVA_TEST_PGHOST, KORVA_TEST_PGPORT, KORVA_TEST_PGUSER, KORVA_TEST_PGPASSWORD), dropped afterwards.
class TestPlant
{
public:
    ~TestPlant();

    db::PlantConfig config;
    QSqlDatabase db; // opened under connectionName on the creating thread
    QString connectionName;

    db::Engine engine() const { return config.engine; }
    // Binds the alias "Data_Base" to this plant's connection, as DBSync does with the host's.
    void bindDataBase() const;

private:
    friend std::unique_ptr<TestPlant> createPlant(db::Engine, bool);
    QTemporaryDir folder;
    QString pgDatabase;
};

// Creates the plant's schema (and the demo plant when asked). Fails the calling test on error.
std::unique_ptr<TestPlant> createPlant(db::Engine engine, bool demo = false);

// Whether the PostgreSQL test server answers. When KORVA_REQUIRE_POSTGRES is set (CI), an unreachable server
// is a failure rather than a reason to test SQLite alone.
bool postgresAvailable();

// Adds a column "engine" (int) with a row per available engine: "sqlite", and "postgresql" when reachable.
void addEngineRows();

// Runs one statement on db (a connection of this thread) and gives the first column of its first row, or an
// invalid QVariant when there is none (a data change). Throws korva::DatabaseError on failure.
QVariant scalarOn(const QSqlDatabase &db, const QString &sql);

// Runs several test objects of one executable in order; non-zero when any failed.
int runTests(std::initializer_list<QObject *> tests, int argc, char *argv[]);

} // namespace korva::test
