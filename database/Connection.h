#pragma once

#include "PlantConfig.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QStringList>

namespace korva::db {

// The plant's schemas; on SQLite each is one file of the plant folder attached under its name.
const QStringList &plantSchemas();

// Opens a connection to an existing plant under a Qt connection name and prepares it for the module's
// statements (schemas attached or on the search path, routines available, `dual`). Throws korva::Error when
// the plant cannot be reached. With createMissing, a SQLite folder and its files are created (plant set-up only).
QSqlDatabase openPlant(const PlantConfig &config, const QString &connectionName, bool createMissing = false);

// Opens an existing plant as openPlant() does, for a reader that must never change it (the plant's page): SQLite
// attaches every file read-only and refuses any change on the connection (query_only); PostgreSQL sessions start
// every transaction read-only (default_transaction_read_only, set at connection, so it holds after a reconnect).
QSqlDatabase openPlantReadOnly(const PlantConfig &config, const QString &connectionName);

// Opens db again in place, with the same parameters, and prepares it as openPlant() does (the server dropped it).
// Throws korva::Error when the plant cannot be reached.
void reopenPlant(QSqlDatabase &db);

// Closes and forgets a connection that openPlant() opened.
void closePlant(const QString &connectionName);

Engine engineOf(const QSqlDatabase &db);

// True when the server has dropped db's connection, as a statement's failure shows it: the session ended by the
// server (a shutdown or restart, an administrator) or the link gone. SQLite never does.
bool connectionLost(const QSqlDatabase &db, const QSqlError &error = {});

// The socket of db's PostgreSQL connection; -1 for SQLite or a closed connection.
int socketOf(const QSqlDatabase &db);

// The one way a failed statement on db is reported: ConnectionLost when the server dropped the connection, else
// DatabaseError, each with the server's text and the statement as detail.
[[noreturn]] void throwFailure(const QSqlDatabase &db, const QSqlError &error, const QString &statement = {});
QString plantFolderOf(const QSqlDatabase &db);

// True when the plant's session table exists: the plant has been created.
bool plantExists(const QSqlDatabase &db);

// What the operator is told of a database that holds no plant, on either engine.
QString noPlantMessage(const PlantConfig &config);

} // namespace korva::db
