#pragma once

// What a SQLite plant connection keeps per session, and the small toolkit its C++ server routines are written
// with. PostgreSQL keeps the same values with set_config(); here they live beside the sqlite3 handle.

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

struct sqlite3;
struct sqlite3_context;
struct sqlite3_value;

namespace korva::db::sqlite {

struct SessionState
{
    QString usuario;                       // the database user, upper case
    QHash<QString, QVariant> variaveis;    // session values: "korva.empresa", package variables, ...
};

using Routine = void (*)(sqlite3_context *ctx, int argc, sqlite3_value **argv);

// Per-connection state of the connection a routine runs on.
SessionState *sessionOf(sqlite3_context *ctx);
sqlite3 *connectionOf(sqlite3_context *ctx);

// Registers `name` with a fixed number of arguments (-1 for any). The state must outlive the connection;
// installSession() arranges that.
void registerRoutine(sqlite3 *db, const char *name, int nArgs, Routine fn, SessionState *state);

// Runs one statement on the routine's own connection with positional (?) arguments and returns its rows.
// Throws std::runtime_error with SQLite's message on failure.
QList<QVariantList> run(sqlite3 *db, const QString &sql, const QVariantList &args = {});

QVariant argument(sqlite3_value *value);
void setResult(sqlite3_context *ctx, const QVariant &value);

// Runs body, turning any exception into the routine's SQL error; an exception must never cross SQLite's frames.
void guarded(sqlite3_context *ctx, const std::function<void()> &body);

// Date-time text as every date column of a SQLite plant holds it.
QString dateTimeText(const QDateTime &value);

// Creates the session state for a fresh connection and registers every routine on it. Called by the layer
// once per connection it opens.
void installSession(sqlite3 *db, const QString &usuario);

// Implemented with the plant's own routines (the korva packages).
void registerPlantRoutines(sqlite3 *db, SessionState *state);

} // namespace korva::db::sqlite
