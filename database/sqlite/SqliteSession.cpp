/*
 * Lets C++ server routines, written against Qt types, run inside a SQLite connection.
 * installSession allocates one SessionState per connection and registers every routine with it as
 * user data. Only sysdate's registration carries the destructor, so SQLite frees the state once,
 * when the connection closes. Inside a routine, sessionOf and connectionOf recover that state and
 * handle, argument turns SQL values into QVariants, and setResult and bindArgument map them back
 * through the shared Stored conversion. guarded keeps C++ exceptions from reaching SQLite.
 */
#include "SqliteSession.h"

#include <QDateTime>

#include <sqlite3.h>

#include <stdexcept>

namespace korva::db::sqlite {

SessionState *sessionOf(sqlite3_context *ctx)
{
    // The pointer is the user data given at registration, which for installSession's routines is
    // the connection's shared SessionState.
    return static_cast<SessionState *>(sqlite3_user_data(ctx));
}

sqlite3 *connectionOf(sqlite3_context *ctx)
{
    return sqlite3_context_db_handle(ctx);
}

void registerRoutine(sqlite3 *db, const char *name, int nArgs, Routine fn, SessionState *state)
{
    // No destructor is passed here, so this registration never frees the state, and null step and
    // final callbacks make it a scalar function.
    const int rc = sqlite3_create_function_v2(db, name, nArgs, SQLITE_UTF8, state, fn, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw std::runtime_error(std::string("cannot register routine ") + name + ": " + sqlite3_errmsg(db));
}

QVariant argument(sqlite3_value *value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        // Every integer is widened to qlonglong, so callers always see LongLong.
        return QVariant(qlonglong(sqlite3_value_int64(value)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(value));
    case SQLITE_TEXT:
        // The text is read with its byte count, so embedded NUL bytes survive.
        return QVariant(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(value)),
                                          sqlite3_value_bytes(value)));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(value)), sqlite3_value_bytes(value)));
    default:
        return QVariant();
    }
}

namespace {
// A value as SQLite stores it: one of its storage classes.
struct Stored
{
    enum Kind { Null, Integer, Real, Blob, Text } kind = Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray bytes; // blob or UTF-8 text
};

// Chooses the storage class: integral types and bool become Integer, floating types become Real,
// byte arrays become Blob, date-times become Text through dateTimeText, and anything else becomes
// Text through toString. For example, QVariant(true) gives Integer 1, and an invalid or null
// variant gives Null.
Stored stored(const QVariant &value)
{
    Stored result;
    if (!value.isValid() || value.isNull())
        return result;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        result.kind = Stored::Integer;
        result.integer = value.toLongLong();
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        result.kind = Stored::Real;
        result.real = value.toDouble();
        break;
    case QMetaType::QByteArray:
        result.kind = Stored::Blob;
        result.bytes = value.toByteArray();
        break;
    case QMetaType::QDateTime:
        result.kind = Stored::Text;
        result.bytes = dateTimeText(value.toDateTime()).toUtf8();
        break;
    default:
        result.kind = Stored::Text;
        result.bytes = value.toString().toUtf8();
    }
    return result;
}
} // namespace

void setResult(sqlite3_context *ctx, const QVariant &value)
{
    const Stored v = stored(value);
    switch (v.kind) {
    case Stored::Null:
        sqlite3_result_null(ctx);
        break;
    case Stored::Integer:
        sqlite3_result_int64(ctx, v.integer);
        break;
    case Stored::Real:
        sqlite3_result_double(ctx, v.real);
        break;
    case Stored::Blob:
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because v is destroyed when this function
        // returns.
        sqlite3_result_blob(ctx, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case Stored::Text:
        sqlite3_result_text(ctx, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

static void bindArgument(sqlite3_stmt *stmt, int index, const QVariant &value)
{
    const Stored v = stored(value);
    switch (v.kind) {
    case Stored::Null:
        sqlite3_bind_null(stmt, index);
        break;
    case Stored::Integer:
        sqlite3_bind_int64(stmt, index, v.integer);
        break;
    case Stored::Real:
        sqlite3_bind_double(stmt, index, v.real);
        break;
    case Stored::Blob:
        sqlite3_bind_blob(stmt, index, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    case Stored::Text:
        sqlite3_bind_text(stmt, index, v.bytes.constData(), int(v.bytes.size()), SQLITE_TRANSIENT);
        break;
    }
}

// Compiles only the first statement of sql and binds args to placeholders 1..n in order. It
// collects each row's columns through argument() until the step is done.
QList<QVariantList> run(sqlite3 *db, const QString &sql, const QVariantList &args)
{
    sqlite3_stmt *stmt = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &stmt, nullptr) != SQLITE_OK)
        throw std::runtime_error(sqlite3_errmsg(db));
    for (int i = 0; i < args.size(); ++i)
        bindArgument(stmt, i + 1, args.at(i));

    QList<QVariantList> rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        QVariantList row;
        const int columns = sqlite3_column_count(stmt);
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(argument(sqlite3_column_value(stmt, c)));
        rows.append(row);
    }
    // Any step result other than DONE is an error. The message is copied before finalizing, so the
    // text that is thrown is the step's own.
    if (rc != SQLITE_DONE) {
        const std::string message = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        throw std::runtime_error(message);
    }
    sqlite3_finalize(stmt);
    return rows;
}

void guarded(sqlite3_context *ctx, const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &e) {
        // Length -1 makes SQLite read e.what() up to its terminator.
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "unexpected failure in a server routine", -1);
    }
}

QString dateTimeText(const QDateTime &value)
{
    // Fixed-width, zero-padded fields with milliseconds, so text order matches time order.
    return value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

static void sysdate(sqlite3_context *ctx, int, sqlite3_value **)
{
    setResult(ctx, dateTimeText(QDateTime::currentDateTime()));
}

static void usuarioBanco(sqlite3_context *ctx, int, sqlite3_value **)
{
    // The user as installSession stored it, already trimmed and upper-cased.
    setResult(ctx, sessionOf(ctx)->usuario);
}

// Sequences of a SQLite plant are rows of korva.sequencia; the name is the qualified sequence name in lower
// case, as PostgreSQL's nextval('schema.name') takes it.
static void nextval(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // A single UPDATE ... RETURNING both advances and reads the counter. The name is trimmed and
    // lower-cased first, so " Korva.Pedido " and "korva.pedido" reach the same row.
    guarded(ctx, [&] {
        const QString name = argument(argv[0]).toString().trimmed().toLower();
        const auto rows = run(connectionOf(ctx),
                              QStringLiteral("UPDATE korva.sequencia SET valor = valor + incremento"
                                             " WHERE nome = ? RETURNING valor"),
                              {name});
        // No matching row means an unknown sequence, and guarded turns the throw into the SQL
        // error.
        if (rows.isEmpty())
            throw std::runtime_error("relation \"" + name.toStdString() + "\" does not exist");
        setResult(ctx, rows.first().first());
    });
}

// SQLite's own upper() and lower() change ASCII letters only; the plant's texts are Portuguese.
static void upper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QVariant value = argument(argv[0]);
    // NULL stays NULL, and any other value, numbers included, comes back as text upper-cased by
    // QString's Unicode-aware conversion.
    setResult(ctx, value.isNull() ? QVariant() : QVariant(value.toString().toUpper()));
}

static void lower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const QVariant value = argument(argv[0]);
    setResult(ctx, value.isNull() ? QVariant() : QVariant(value.toString().toLower()));
}

static void destroySession(void *state)
{
    delete static_cast<SessionState *>(state);
}

void installSession(sqlite3 *db, const QString &usuario)
{
    auto *state = new SessionState;
    state->usuario = usuario.trimmed().toUpper();
    // sysdate owns the state: SQLite frees it when the connection closes.
    if (sqlite3_create_function_v2(db, "sysdate", 0, SQLITE_UTF8, state, sysdate, nullptr, nullptr, destroySession)
        != SQLITE_OK) {
        delete state;
        throw std::runtime_error(std::string("cannot register sysdate: ") + sqlite3_errmsg(db));
    }
    // These routines share the state without a destructor. If one of them fails to register and
    // throws, the state stays owned by the sysdate already registered.
    registerRoutine(db, "usuario_banco", 0, usuarioBanco, state);
    registerRoutine(db, "nextval", 1, nextval, state);
    // Registering upper and lower with one argument replaces SQLite's built-ins of that arity on
    // this connection.
    registerRoutine(db, "upper", 1, upper, state);
    registerRoutine(db, "lower", 1, lower, state);
    registerPlantRoutines(db, state);
}

} // namespace korva::db::sqlite
