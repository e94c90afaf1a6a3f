#include "Connection.h"

#include "Error.h"
#include "PreparedStatements.h"
#include "Timeouts.h"
#include "VigiaResposta.h"
#include "sqlite/SqliteSession.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>
#include <QUrlQuery>

#include <libpq-fe.h>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcConnection, "korva.database", QtWarningMsg)

namespace korva::db {

const QStringList &plantSchemas()
{
    static const QStringList schemas { QStringLiteral("korva"), QStringLiteral("korva_pcp"),
        QStringLiteral("korva_ven"), QStringLiteral("korva_fis"), QStringLiteral("korva_mat"),
        QStringLiteral("korva_pec") };
    return schemas;
}

Engine engineOf(const QSqlDatabase &db)
{
    return db.driverName() == QLatin1String("QPSQL") ? Engine::Postgres : Engine::Sqlite;
}

// False when the driver's handle is not libpq's.
static bool pgConnection(const QSqlDatabase &db, PGconn *&connection)
{
    const QVariant handle = db.driver()->handle();
    const char *type = handle.typeName();
    if (!type || (qstrcmp(type, "PGconn*") != 0 && qstrcmp(type, "pg_conn*") != 0))
        return false;
    connection = *static_cast<PGconn *const *>(handle.constData());
    return true;
}

bool connectionLost(const QSqlDatabase &db, const QSqlError &error)
{
    if (!db.isValid() || engineOf(db) != Engine::Postgres)
        return false;
    // Connection exceptions, and the server ending the session (shutdown, crash, administrator, still starting).
    const QString state = error.nativeErrorCode();
    if (state.startsWith(QLatin1String("08")) || state == QLatin1String("57P01") || state == QLatin1String("57P02")
        || state == QLatin1String("57P03"))
        return true;
    // The driver closes itself once it has seen the server go; otherwise libpq knows.
    if (!db.isOpen())
        return true;
    PGconn *connection = nullptr;
    if (!pgConnection(db, connection))
        return false;
    return !connection || PQstatus(connection) == CONNECTION_BAD;
}

int socketOf(const QSqlDatabase &db)
{
    if (!db.isValid() || engineOf(db) != Engine::Postgres || !db.isOpen())
        return -1;
    PGconn *connection = nullptr;
    return pgConnection(db, connection) && connection ? PQsocket(connection) : -1;
}

void throwFailure(const QSqlDatabase &db, const QSqlError &error, const QString &statement)
{
    if (connectionLost(db, error))
        throw ConnectionLost(error.text(), statement);
    throw DatabaseError(error.text(), statement);
}

// A SQLite plant connection's main database lives in memory; its URI carries the plant folder so that any
// thread can open a connection like it from the connection alone.
static QString sqliteUri(const QString &folder)
{
    QUrl url = QUrl::fromLocalFile(QDir(folder).absolutePath() + QLatin1Char('/'));
    url.setScheme(QStringLiteral("file"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("mode"), QStringLiteral("memory"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString plantFolderOf(const QSqlDatabase &db)
{
    const QUrl url(db.databaseName());
    return QDir(url.toLocalFile()).absolutePath();
}

static void execOrThrow(QSqlQuery &query, const QString &what)
{
    if (!query.exec())
        throw DatabaseError(query.lastError().text(), what);
}

enum class Access { ReadWrite, ReadOnly };

static void prepareSqlite(QSqlDatabase &db, const PlantConfig &config, bool createMissing, Access access)
{
    const QDir folder(config.folder);
    if (!createMissing && !QFileInfo::exists(folder.filePath(QStringLiteral("korva.db"))))
        throw Error(QStringLiteral("Planta não encontrada em %1.").arg(folder.absolutePath()));
    if (createMissing && !QDir().mkpath(folder.absolutePath()))
        throw Error(QStringLiteral("Não foi possível criar a pasta %1.").arg(folder.absolutePath()));

    QVariant handle = db.driver()->handle();
    auto *sqlite = *static_cast<sqlite3 *const *>(handle.data());
    sqlite::installSession(sqlite, config.user);

    QSqlQuery query(db);
    // A file of the folder that SQLite does not take for a database: the folder holds no plant.
    const auto semPlanta
        = [&](const QSqlQuery &falha) { return falha.lastError().nativeErrorCode() == QString::number(SQLITE_NOTADB); };
    for (const QString &schema : plantSchemas()) {
        // The schema name is one of our constants; the path is bound.
        query.prepare(QStringLiteral("ATTACH DATABASE :path AS %1").arg(schema));
        const QString path = folder.absoluteFilePath(schema + QStringLiteral(".db"));
        if (access == Access::ReadOnly) {
            if (!QFileInfo::exists(path))
                throw Error(noPlantMessage(config));
            QUrl uri = QUrl::fromLocalFile(path);
            uri.setQuery(QStringLiteral("mode=ro"));
            query.bindValue(QStringLiteral(":path"), uri.toString(QUrl::FullyEncoded));
        } else {
            query.bindValue(QStringLiteral(":path"), path);
        }
        if (!query.exec())
            throw semPlanta(query) ? Error(noPlantMessage(config))
                                   : DatabaseError(query.lastError().text(), QStringLiteral("ATTACH ") + schema);
        // A reader finds the files already in WAL mode and may not change them.
        if (access == Access::ReadOnly)
            continue;
        if (!query.exec(QStringLiteral("PRAGMA %1.journal_mode = WAL").arg(schema)))
            throw semPlanta(query) ? Error(noPlantMessage(config))
                                   : DatabaseError(query.lastError().text(), QStringLiteral("journal_mode"));
    }
    query.exec(QStringLiteral("PRAGMA trusted_schema = ON"));
    // LIKE tells upper from lower case, as on the plant servers.
    query.exec(QStringLiteral("PRAGMA case_sensitive_like = ON"));
    query.prepare(QStringLiteral("CREATE TEMP VIEW dual AS SELECT 'X' AS dummy"));
    execOrThrow(query, QStringLiteral("dual"));
    if (access == Access::ReadOnly) {
        query.prepare(QStringLiteral("PRAGMA query_only = ON"));
        execOrThrow(query, QStringLiteral("query_only"));
    }
}

static void preparePostgres(QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SET search_path TO public, ") + plantSchemas().join(QStringLiteral(", "))))
        throw DatabaseError(query.lastError().text(), QStringLiteral("search_path"));
}

static QSqlDatabase openWith(
    const PlantConfig &config, const QString &connectionName, bool createMissing, Access access)
{
    QSqlDatabase db;
    if (config.engine == Engine::Sqlite) {
        if (config.folder.isEmpty())
            throw Error(QStringLiteral("Nenhuma pasta de planta SQLite foi informada."));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(sqliteUri(config.folder));
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=15000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
        db.setHostName(config.host);
        db.setPort(config.port);
        db.setDatabaseName(config.database);
        // A silent server (a dead switch, a pulled cable) is noticed within seconds, not when the kernel gives up.
        // Of a primary and its standby (a host list "primary,standby"), only the primary will do: after a failover a
        // new connection finds the promoted standby, and never works on a read-only server. A read-only session is
        // read-only by its own setting, which libpq's read-write check would take for a standby's.
        QString options = Timeouts::current().connectOptions();
        if (access == Access::ReadOnly)
            options += QStringLiteral(";target_session_attrs=primary;options='-c default_transaction_read_only=on'");
        else
            options += QStringLiteral(";target_session_attrs=read-write");
        db.setConnectOptions(options);
    }
    db.setUserName(config.user);
    db.setPassword(config.password);

    if (!db.open()) {
        const QString text = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados (%1): %2").arg(config.describe(), text));
    }
    try {
        if (config.engine == Engine::Sqlite)
            prepareSqlite(db, config, createMissing, access);
        else
            preparePostgres(db);
    } catch (...) {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    qCDebug(lcConnection) << "opened" << config.describe() << "as" << connectionName;
    return db;
}

QSqlDatabase openPlant(const PlantConfig &config, const QString &connectionName, bool createMissing)
{
    return openWith(config, connectionName, createMissing, Access::ReadWrite);
}

QSqlDatabase openPlantReadOnly(const PlantConfig &config, const QString &connectionName)
{
    return openWith(config, connectionName, false, Access::ReadOnly);
}

void reopenPlant(QSqlDatabase &db)
{
    PreparedStatements::forget(db.connectionName());
    db.close();
    if (!db.open())
        throw Error(QStringLiteral("Não foi possível abrir o banco de dados: %1").arg(db.lastError().text()));
    if (engineOf(db) == Engine::Postgres)
        preparePostgres(db);
}

void closePlant(const QString &connectionName)
{
    // A query must not outlive its connection.
    PreparedStatements::forget(connectionName);
    VigiaResposta::esquecer(connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

QString noPlantMessage(const PlantConfig &config)
{
    return QStringLiteral("%1 não contém uma planta. Crie-a com: korva-db init").arg(config.describe());
}

bool plantExists(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    return query.exec(QStringLiteral("SELECT COUNT(*) FROM korva.korva_session"));
}

} // namespace korva::db
