/*
 * Keeps one process-wide registry, guarded by a single mutex, of aliases bound to connections,
 * each with its binding thread, plant parameters, session company and counters. The binding thread
 * is handed the bound connection itself. Any other thread gets a connection of its own, opened on
 * demand from the binding's config and cached in thread-local storage until the thread ends.
 * Company versions let those cached connections catch up with setSessionCompany before their next
 * use, and generations tell them whether the alias was adopted again since they connected. reopen
 * replaces a dropped connection either in place or by dropping the thread's entry and going
 * through database again.
 */
#include "Aliases.h"

#include "Connection.h"
#include "Error.h"
#include "PreparedStatements.h"
#include "Session.h"
#include "Timeouts.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlError>
#include <QThread>
#include <QThreadStorage>

#include <mutex>

namespace korva::db::Aliases {

namespace {

struct Binding
{
    QSqlDatabase db;
    QThread *thread = nullptr;
    PlantConfig config;
    QVariant company;
    // Raised by adopt and by setSessionCompany. A thread connection whose stored version differs
    // sets its session company again. Example: adopt gives 1, a thread connects and stores 1,
    // setSessionCompany makes it 2, and that thread's next database call sets the company and
    // stores 2.
    quint64 companyVersion = 0;
    // Which adoption this is: a thread's connection made for an earlier one may reach another database.
    quint64 generation = 0;
};

struct Registry
{
    std::mutex mutex; // a standard mutex, so that the thread sanitizer sees what it guards
    QHash<QString, Binding> bindings;
    QString rolePassword;
    // Numbers thread connection names so that no two threads ever open the same name, e.g.
    // "Data_Base#thread3".
    quint64 nextConnection = 0;
    // Each adopt takes the next value, so every adoption has a distinct generation.
    quint64 nextGeneration = 0;
    QHash<QString, std::function<void()>> connectors;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Connections a non-GUI thread opened for the aliases it named; closed when the thread ends.
struct ThreadConnections
{
    struct Entry
    {
        QString connectionName;
        quint64 companyVersion = 0;
        quint64 generation = 0;
        PlantConfig config;
    };
    QHash<QString, Entry> entries;

    ~ThreadConnections()
    {
        for (const Entry &entry : std::as_const(entries))
            closePlant(entry.connectionName);
    }
};

// QThreadStorage deletes the ThreadConnections when its thread ends, and its destructor then
// closes every connection the thread opened.
QThreadStorage<ThreadConnections *> threadConnections;

} // namespace

void adopt(const QString &alias, const QSqlDatabase &db)
{
    // The host may hand over a connection it reopened: statements prepared on it before are gone.
    PreparedStatements::forget(db.connectionName());
    Binding binding;
    binding.db = db;
    binding.thread = QThread::currentThread();
    binding.config = PlantConfig::fromConnection(db);
    binding.company = readSessionCompany(db);
    std::lock_guard lock(registry().mutex);
    // value() on an unbound alias yields a default Binding with version 0, so a first adoption
    // gets 1. Adopting again keeps counting up, which makes existing thread connections refresh
    // their company.
    binding.companyVersion = registry().bindings.value(alias).companyVersion + 1;
    binding.generation = ++registry().nextGeneration;
    registry().bindings.insert(alias, binding);
}

void release(const QString &alias)
{
    std::lock_guard lock(registry().mutex);
    registry().bindings.remove(alias);
}

bool isBound(const QString &alias)
{
    std::lock_guard lock(registry().mutex);
    return registry().bindings.contains(alias);
}

void setSessionCompany(const QString &alias, const QVariant &company)
{
    std::lock_guard lock(registry().mutex);
    auto it = registry().bindings.find(alias);
    if (it == registry().bindings.end())
        return;
    it->company = company;
    ++it->companyVersion;
}

QVariant sessionCompany(const QString &alias)
{
    std::lock_guard lock(registry().mutex);
    return registry().bindings.value(alias).company;
}

void setRolePassword(const QString &password)
{
    std::lock_guard lock(registry().mutex);
    registry().rolePassword = password;
}

void setConnector(const QString &alias, std::function<void()> connector)
{
    std::lock_guard lock(registry().mutex);
    if (connector)
        registry().connectors.insert(alias, std::move(connector));
    else
        registry().connectors.remove(alias);
}

static void connectIfNeeded(const QString &alias)
{
    std::function<void()> connector;
    {
        std::lock_guard lock(registry().mutex);
        // An alias that is already bound never triggers its connector.
        if (registry().bindings.contains(alias))
            return;
        connector = registry().connectors.value(alias);
    }
    // Sessions the module opens by itself belong to the GUI thread, like the host's.
    if (connector && QThread::currentThread() == QCoreApplication::instance()->thread())
        connector();
}

QSqlDatabase database(const QString &alias)
{
    if (QCoreApplication::instance())
        connectIfNeeded(alias);
    Binding binding;
    QString rolePassword;
    quint64 serial;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().bindings.constFind(alias);
        if (it == registry().bindings.constEnd())
            throw Error(QStringLiteral("O banco de dados \"%1\" não está conectado.").arg(alias));
        // Nothing is cached for the binding thread itself; the bound connection is returned as is.
        if (it->thread == QThread::currentThread())
            return it->db;
        binding = *it;
        rolePassword = registry().rolePassword;
        // Taken under the lock so that names stay unique across threads calling at once.
        serial = ++registry().nextConnection;
    }

    if (!threadConnections.hasLocalData())
        threadConnections.setLocalData(new ThreadConnections);
    auto &entries = threadConnections.localData()->entries;
    auto entry = entries.find(alias);
    // Rebound to another database since this thread connected: its statements follow the alias there.
    if (entry != entries.end() && entry->generation != binding.generation && !(entry->config == binding.config)) {
        closePlant(entry->connectionName);
        entries.erase(entry);
        entry = entries.end();
    }
    if (entry == entries.end()) {
        const QString name = QStringLiteral("%1#thread%2").arg(alias).arg(serial);
        QSqlDatabase db = openPlant(binding.config, name);
        // The version is stored as 0 until the session is set up. If setUpSession throws, the kept
        // entry differs from the binding's version (at least 1), so the next call sets the company
        // on it.
        entry = entries.insert(alias, { name, 0, binding.generation, binding.config });
        setUpSession(db, binding.company, rolePassword);
        boundSessionWaits(db, Timeouts::current());
        entry->companyVersion = binding.companyVersion;
        return db;
    }
    // Same plant under a new generation: the connection is kept and marked current instead of
    // being reopened.
    entry->generation = binding.generation;
    QSqlDatabase db = QSqlDatabase::database(entry->connectionName, false);
    if (entry->companyVersion != binding.companyVersion) {
        setSessionCompanyOn(db, binding.company);
        entry->companyVersion = binding.companyVersion;
    }
    return db;
}

bool reopen(const QString &alias)
{
    Binding binding;
    QString rolePassword;
    {
        std::lock_guard lock(registry().mutex);
        auto it = registry().bindings.constFind(alias);
        if (it == registry().bindings.constEnd())
            return false;
        binding = *it;
        rolePassword = registry().rolePassword;
    }
    if (binding.thread == QThread::currentThread()) {
        // The bound connection is shared with whoever opened it (the host): it is opened again in place, with the
        // same parameters and session, so that both go on.
        try {
            reopenPlant(binding.db);
            setUpSession(binding.db, binding.company, rolePassword);
        } catch (const Error &error) {
            // Failures while reopening surface as ConnectionLost, so callers treat them like the
            // original drop.
            throw ConnectionLost(error.message(), error.detail());
        }
        return true;
    }
    // Closing the thread's cached connection first makes the database call below open a fresh one
    // under a new name.
    if (threadConnections.hasLocalData()) {
        auto &entries = threadConnections.localData()->entries;
        auto entry = entries.find(alias);
        if (entry != entries.end()) {
            closePlant(entry->connectionName);
            entries.erase(entry);
        }
    }
    try {
        // ConnectionLost passes through unchanged, and any other Error from opening is turned into
        // ConnectionLost.
        database(alias);
    } catch (const ConnectionLost &) {
        throw;
    } catch (const Error &error) {
        throw ConnectionLost(error.message(), error.detail());
    }
    return true;
}

} // namespace korva::db::Aliases
