#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include <functional>

namespace korva::db {

// Creates a plant's schemas, tables, sequences and server routines on an open connection, and loads the demo
// plant. Statement texts come from the scripts built into the program.
class PlantBuilder
{
public:
    explicit PlantBuilder(QSqlDatabase db);

    // Reports each step, for a long set-up's progress.
    void setProgress(std::function<void(const QString &)> progress) { m_progress = std::move(progress); }

    // Refuses (korva::Error) when the database already holds a plant, unless replace is set, in which case a
    // PostgreSQL plant's schemas are dropped first (a SQLite plant is replaced by removing its folder's files
    // before the connection is opened: see removeSqlitePlant()).
    void create(bool replace = false);

    // Brings an existing plant to the program's schema version, one step of schema/upgrades/ after the other, in
    // one transaction; returns the steps run (0 when the plant is current). Refuses (korva::Error) when there is no
    // plant or the plant is newer than the program.
    int upgrade();
    // The plant's schema version: 0 for a plant made before versions were kept.
    int version() const;
    // The version tables.sql makes, which upgrade() brings older plants to.
    static int currentVersion();

    // Loads the demo plant for the given station and database user, dated `now`.
    void loadDemo(const QString &estacao, const QString &usuario, const QDateTime &now = QDateTime::currentDateTime());

    static void removeSqlitePlant(const QString &folder);
    static QString script(const QString &name); // a built-in script by its resource path

private:
    void step(const QString &what);
    QString sqliteSequences(const QString &script) const;

    QSqlDatabase m_db;
    std::function<void(const QString &)> m_progress;
};

} // namespace korva::db
