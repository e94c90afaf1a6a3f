// The library's entry points: C linkage, one lock around every call that touches a connection, no exception out.

#pragma GCC visibility push(default)
#include "OpcClient.h"
#pragma GCC visibility pop

#include "OpcConnection.h"
#include "OpcValues.h"

#include <QLoggingCategory>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

Q_DECLARE_LOGGING_CATEGORY(lcOpc)

namespace {

using korva::opc::OpcConnection;

struct Registry
{
    std::timed_mutex lock;
    std::map<int32_t, std::unique_ptr<OpcConnection>> connections;
    int32_t nextHandle = 1;
    // How long a call waits for another thread's call: as long as that call may take.
    std::atomic<std::chrono::milliseconds::rep> lockWaitMs { 3000 };
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// Runs work on the connection under the library's lock. The failure value when the connection is unknown, the
// lock is not free in time, or anything at all goes wrong.
template <typename R, typename F> R withConnection(int32_t handle, R failure, F &&work) noexcept
{
    try {
        Registry &r = registry();
        std::unique_lock lock(r.lock, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(r.lockWaitMs.load()))) {
            qCWarning(lcOpc, "another call holds the OPC library for too long");
            return failure;
        }
        const auto found = r.connections.find(handle);
        if (found == r.connections.end())
            return failure;
        return work(*found->second);
    } catch (const std::exception &error) {
        qCWarning(lcOpc, "OPC call failed: %s", error.what());
    } catch (...) {
        qCWarning(lcOpc, "OPC call failed");
    }
    return failure;
}

} // namespace

extern "C" {

int32_t ConnectOPC(const char * /*machineName*/, const char *serverName, int32_t /*enableBuffer*/)
{
    try {
        if (!serverName)
            return -1;
        auto settings = korva::opc::opcSettings(serverName);
        if (settings.url.empty()) {
            qCWarning(lcOpc, "unknown OPC server \"%s\": neither an opc.tcp:// address nor a name in [opcServers]",
                serverName);
            return -1;
        }
        Registry &r = registry();
        r.lockWaitMs = std::max<std::chrono::milliseconds::rep>(r.lockWaitMs.load(), settings.timeout.count());
        // Connecting happens outside the lock: other connections' calls go on meanwhile.
        auto connection = std::make_unique<OpcConnection>(std::move(settings));
        if (!connection->connect())
            return -1;
        std::unique_lock lock(r.lock, std::defer_lock);
        if (!lock.try_lock_for(std::chrono::milliseconds(r.lockWaitMs.load())))
            return -1;
        const int32_t handle = r.nextHandle++;
        r.connections.emplace(handle, std::move(connection));
        return handle;
    } catch (...) {
        return -1;
    }
}

int32_t AddOPCGroup(int32_t connection, const char * /*groupName*/, int32_t * /*updateRate*/, float * /*deadBand*/)
{
    return withConnection(connection, 0, [](OpcConnection &c) { return c.addGroup(); });
}

int32_t NumberOfOPCItems(int32_t connection)
{
    return withConnection(connection, -1, [](OpcConnection &c) { return c.itemCount(); });
}

int32_t GetOPCItemName(int32_t connection, int32_t index, char *name, int32_t size)
{
    return withConnection(connection, 0, [&](OpcConnection &c) { return c.itemName(index, name, size) ? 1 : 0; });
}

int32_t AddOPCItem(int32_t connection, int32_t group, const char *itemName)
{
    if (!itemName)
        return 0;
    return withConnection(connection, 0, [&](OpcConnection &c) { return c.addItem(group, itemName); });
}

int32_t ReadOPCItem(
    int32_t connection, int32_t group, int32_t item, OpcValue *data, uint64_t *fileTime, int32_t *quality)
{
    // Handle 0 is a slot position without an item: nothing to ask, nothing to change.
    if (item == 0)
        return 0;
    return withConnection(
        connection, 0, [&](OpcConnection &c) { return c.read(group, item, data, fileTime, quality) ? 1 : 0; });
}

int32_t ConvertFileTimeToVBDate(const uint64_t *fileTime, double *date)
{
    if (!fileTime || !date)
        return 0;
    *date = korva::opc::fileTimeToVbDate(*fileTime);
    return 1;
}

int32_t WriteOPCItem(int32_t connection, int32_t group, int32_t item, const OpcValue *value, int32_t /*reserved*/)
{
    if (item == 0 || !value)
        return 0;
    return withConnection(connection, 0, [&](OpcConnection &c) { return c.write(group, item, *value) ? 1 : 0; });
}

int32_t DisconnectOPC(int32_t connection)
{
    std::unique_ptr<OpcConnection> closing;
    const int32_t found = withConnection(connection, 0, [&](OpcConnection &) {
        auto &connections = registry().connections;
        const auto entry = connections.find(connection);
        closing = std::move(entry->second);
        connections.erase(entry);
        return 1;
    });
    try {
        // Saying goodbye to the server happens outside the lock.
        if (closing)
            closing->disconnect();
    } catch (...) { }
    return found;
}

int32_t RemoveOPCItem(int32_t connection, int32_t group, int32_t item)
{
    return withConnection(connection, 0, [&](OpcConnection &c) { return c.removeItem(group, item) ? 1 : 0; });
}

int32_t RemoveOPCGroup(int32_t connection, int32_t group)
{
    return withConnection(connection, 0, [&](OpcConnection &c) { return c.removeGroup(group) ? 1 : 0; });
}

} // extern "C"
