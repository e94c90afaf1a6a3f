#pragma once

// One connection of the library: the OPC UA client, its groups and items, the browsed item names, and the lazy
// reconnection (by the next call, at most once a second). Each operation ends by the connection's time-out. Not
// thread-safe: the entry points hold the library's lock around every call.

#include "OpcClient.h"
#include "OpcSettings.h"
#include "UaClient.h"

#include <map>
#include <set>

namespace korva::opc {

class OpcConnection
{
public:
    explicit OpcConnection(OpcSettings settings);
    ~OpcConnection();

    // The first connection; false (with the reason logged) when the server cannot be reached.
    bool connect();
    void disconnect();

    int32_t addGroup();
    bool removeGroup(int32_t group);
    int32_t addItem(int32_t group, std::string_view name);
    bool removeItem(int32_t group, int32_t item);
    bool read(int32_t group, int32_t item, OpcValue *data, uint64_t *fileTime, int32_t *quality);
    bool write(int32_t group, int32_t item, const OpcValue &value);
    int32_t itemCount();
    bool itemName(int32_t index, char *name, int32_t size);

    std::chrono::milliseconds timeout() const { return m_settings.timeout; }

private:
    struct Item
    {
        int32_t group = 0;
        ua::NodeId node;
        ua::BuiltinType type = ua::BuiltinType::Null; // Null until the server told it
        bool checked = false; // the server confirmed the node exists
    };
    enum class Check { Exists, Missing, Unreachable };

    ua::Deadline deadline() const;
    template <typename F> auto withServer(ua::Deadline deadline, F &&work) -> decltype(work());
    void reconnect(ua::Deadline deadline);
    Check check(Item &item, ua::Deadline deadline);
    Item *find(int32_t group, int32_t item);
    void logFailure(const char *what, const std::exception &error) const;
    void logCallFailure(const char *what, const Item &item, const std::exception &error) const;

    OpcSettings m_settings;
    ua::Client m_client;
    ua::Clock::time_point m_lastAttempt;
    std::set<int32_t> m_groups;
    std::map<int32_t, Item> m_items;
    int32_t m_nextGroup = 1;
    int32_t m_nextItem = 1;
    std::vector<std::string> m_itemNames;
    bool m_browsed = false;
};

} // namespace korva::opc
