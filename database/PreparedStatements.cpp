#include "PreparedStatements.h"

#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include <atomic>
#include <list>
#include <unordered_map>
#include <utility>

namespace korva::db::PreparedStatements {

namespace {

std::atomic<quint64> schemaChanges { 0 };

struct Kept
{
    QString statement;
    QSqlQuery query;
    quint64 schema = 0;
};

struct Statements
{
    std::list<Kept> recent; // the most recently given back first
    QMultiHash<QString, std::list<Kept>::iterator> byText;
};

struct ThreadCache
{
    std::unordered_map<QString, Statements> connections; // not implicitly shared: kept queries are not copied
    quint64 epoch = 0;
};

// Plain thread-locals stay readable to the end of the thread: a thread's connections may close after its cache went.
thread_local ThreadCache *current = nullptr;
thread_local bool ended = false;

struct Owner
{
    ~Owner()
    {
        ended = true;
        delete std::exchange(current, nullptr);
    }
};

ThreadCache *cache()
{
    if (!current && !ended) {
        thread_local Owner owner;
        current = new ThreadCache;
    }
    return current;
}

// Columns a statement returns that follow a table's definition ("SELECT *", "t.*", "RETURNING *"): a schema change
// made where this process does not see it may change them under a kept plan, which PostgreSQL then refuses and Qt's
// SQLite driver reads past its row. Such statements are prepared each time, as they come.
bool readsEveryColumn(const QString &statement)
{
    static const QRegularExpression star(QStringLiteral("(\\bSELECT|\\bRETURNING|\\bDISTINCT|,|\\.)\\s*\\*(?!/)"),
        QRegularExpression::CaseInsensitiveOption);
    return star.match(statement).hasMatch();
}

// Moves into `query` an idle kept query for the lease's statement on db, dropping the stale ones met on the way.
bool lendKept(ThreadCache &threadCache, const QSqlDatabase &db, const Lease &lease, QSqlQuery &query)
{
    auto connection = threadCache.connections.find(lease.connection);
    if (connection == threadCache.connections.end())
        return false;
    Statements &statements = connection->second;
    for (auto found = statements.byText.find(lease.statement); found != statements.byText.end();
         found = statements.byText.find(lease.statement)) {
        const auto entry = found.value();
        statements.byText.erase(found);
        // A connection of the same name opened anew has a driver of its own.
        const bool usable = entry->schema == lease.schema && entry->query.driver() == db.driver();
        if (usable)
            query.swap(entry->query);
        statements.recent.erase(entry);
        if (usable)
            return true;
    }
    return false;
}

} // namespace

void clearValues(QSqlQuery &query, Lease &lease)
{
    for (const QString &name : std::as_const(lease.bound))
        query.bindValue(name, QVariant());
    lease.bound.clear();
}

bool take(const QSqlDatabase &db, const QString &statement, QSqlQuery &query, Lease &lease)
{
    ThreadCache *threadCache = cache();
    if (!threadCache) { // the thread is ending
        lease = {};
        return false;
    }
    lease = { db.connectionName(), statement, threadCache->epoch, schemaChanges.load(std::memory_order_acquire), {} };
    if (lendKept(*threadCache, db, lease, query))
        return true;
    if (readsEveryColumn(statement))
        lease = {};
    return false;
}

bool ready(const QSqlQuery &query, const Lease &lease, const QSqlDatabase &db, const QString &statement)
{
    return lease.held() && lease.statement == statement && lease.connection == db.connectionName()
        && query.driver() == db.driver() && !query.lastError().isValid();
}

void giveBack(QSqlQuery &query, Lease &lease)
{
    if (!lease.held())
        return;
    Lease given = std::exchange(lease, {});
    QSqlQuery returned(std::move(query));
    // "cached plan must not change result type": the schema changed where this process did not see it.
    if (returned.lastError().nativeErrorCode() == QLatin1String("0A000"))
        schemaChanged();
    ThreadCache *threadCache = current;
    if (!threadCache || given.epoch != threadCache->epoch
        || given.schema != schemaChanges.load(std::memory_order_acquire))
        return;
    returned.finish();
    clearValues(returned, given);
    Statements &statements = threadCache->connections[given.connection];
    statements.recent.push_front({ given.statement, std::move(returned), given.schema });
    statements.byText.insert(given.statement, statements.recent.begin());
    while (statements.recent.size() > size_t(PerConnection)) {
        const auto last = std::prev(statements.recent.end());
        statements.byText.remove(last->statement, last);
        statements.recent.erase(last);
    }
}

void forget(const QString &connectionName)
{
    if (!current)
        return;
    ++current->epoch;
    current->connections.erase(connectionName);
}

void schemaChanged()
{
    schemaChanges.fetch_add(1, std::memory_order_acq_rel);
}

bool changesSchema(const QString &statement)
{
    // Reads, writes and the control of a unit of work and its session (savepoints, SET LOCAL) change no statement's
    // columns: a box's savepoint must not make every kept statement be prepared again.
    static const QStringList readsOrWrites { QStringLiteral("SELECT"), QStringLiteral("WITH"), QStringLiteral("INSERT"),
        QStringLiteral("UPDATE"), QStringLiteral("DELETE"), QStringLiteral("VALUES"), QStringLiteral("SHOW"),
        QStringLiteral("EXPLAIN"), QStringLiteral("SAVEPOINT"), QStringLiteral("RELEASE"), QStringLiteral("ROLLBACK"),
        QStringLiteral("BEGIN"), QStringLiteral("COMMIT"), QStringLiteral("SET"), QStringLiteral("RESET") };
    qsizetype start = 0;
    while (start < statement.size() && (statement.at(start).isSpace() || statement.at(start) == QLatin1Char('(')))
        ++start;
    qsizetype end = start;
    while (end < statement.size() && statement.at(end).isLetter())
        ++end;
    const QStringView word = QStringView(statement).mid(start, end - start);
    for (const QString &known : readsOrWrites)
        if (word.compare(known, Qt::CaseInsensitive) == 0)
            return false;
    return true;
}

int kept(const QString &connectionName)
{
    if (!current)
        return 0;
    const auto connection = current->connections.find(connectionName);
    return connection == current->connections.end() ? 0 : int(connection->second.recent.size());
}

} // namespace korva::db::PreparedStatements
