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

    // Brings an existing plant up to this program, in one transaction: first the schema, one step of
    // schema/upgrades/ after the other from the plant's version; then its server objects, replaying the routines,
    // views, triggers and indexes (each statement of those scripts can run again). Returns the schema steps run (0
    // when the schema is current). Refuses (korva::Error) when there is no plant or the plant is newer than the
    // program.
    int upgrade();
    // The plant's schema version: 0 for a plant made before versions were kept.
    int version() const;
    // The version tables.sql makes, which upgrade() brings older plants to.
    static int currentVersion();

    // PostgreSQL: creates (when missing) the login role of the plant's page, with SELECT on what the page reads and
    // read-only transactions; a non-empty password replaces the role's. korva::Error on SQLite, which has no roles.
    void grantPageRole(const QString &role, const QString &password);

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
