#pragma once

#include "PlantConfig.h"

#include <QSqlDatabase>
#include <QString>

namespace korva::db {

// The few statement texts that differ between the engines, side by side. Everything else is one text.
namespace Dialect {

// Start of the statement that enables the application role with a password; empty where the engine grants
// roles by membership and has no password form (PostgreSQL) or has no roles (SQLite).
QString roleStatement(Engine engine);

// The width, in characters, of a bounded text column ("schema.table", column) as the database declares it; 0 for
// a column without one. Asked once per engine and column.
int textColumnWidth(const QSqlDatabase &db, const QString &table, const QString &column);

// Statement that holds, until the end of the current transaction, a lock no other session's transaction takes
// with the same two keys (bound as :classe and :chave): PostgreSQL's transaction-scoped advisory lock. Empty on
// SQLite, whose transaction already holds the whole database's write lock once it has written.
QString transactionLockStatement(Engine engine);

// A checked, quoted identifier for names that come from data (search windows). Throws korva::Error for a
// name that is empty or holds a character no column name has.
QString quotedIdentifier(const QString &name);

} // namespace Dialect
} // namespace korva::db
