#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>

// Statements with bind values kept prepared, per thread and connection, so that running one again costs no new parse
// (SQLite) and no PREPARE and DEALLOCATE round trips (PostgreSQL). A kept query is lent to one Query at a time, so two
// live queries of the same text (nested loops) never share one, and comes back finished when that Query ends: a
// SQLite statement left active would hold its locks. Each connection keeps its most recently used statements only.
namespace korva::db::PreparedStatements {

// Statements a connection keeps on one thread; the least recently used beyond it are dropped.
constexpr int PerConnection = 200;

// What a Query holds while a kept statement is lent to it (or prepared by it to be kept).
struct Lease
{
    QString connection;
    QString statement;
    quint64 epoch = 0; // the thread's count of dropped connections when lent: a later drop may be this one's
    quint64 schema = 0; // the schema changes seen when prepared
    QStringList bound; // the placeholders given a value, to be unbound when given back

    bool held() const { return !statement.isEmpty(); }
};

// Lends into `query` the idle query this thread keeps for `statement` on db and returns true; or returns false with
// `query` untouched, for the caller to prepare one there. Either way `lease` names it, to be given back.
bool take(const QSqlDatabase &db, const QString &statement, QSqlQuery &query, Lease &lease);

// Whether `query`, lent or prepared under `lease`, runs `statement` on db as it stands: not when it failed.
bool ready(const QSqlQuery &query, const Lease &lease, const QSqlDatabase &db, const QString &statement);

// Keeps `query` (moved out) finished and without its values for the next use of its statement, unless it failed (its
// plan may be what failed) or its connection was dropped since it was lent; clears `lease`. Nothing when the lease
// holds nothing.
void giveBack(QSqlQuery &query, Lease &lease);

// Unbinds the values the lease's holder bound, as a newly prepared query has them. By name: Qt's SQLite driver counts
// positional bindings against a statement that repeats a named placeholder.
void clearValues(QSqlQuery &query, Lease &lease);

// Drops this thread's kept statements of a connection; before that connection closes, since a query must not outlive
// its connection. A statement lent now is not kept when it comes back.
void forget(const QString &connectionName);

// The schema may have changed: kept plans are prepared again before their next use, on every thread. PostgreSQL
// refuses a kept plan whose result columns changed.
void schemaChanged();

// Whether a statement without bind values may change what kept plans read: anything but a query or a data change.
bool changesSchema(const QString &statement);

// Idle statements this thread keeps for a connection.
int kept(const QString &connectionName);

} // namespace korva::db::PreparedStatements
