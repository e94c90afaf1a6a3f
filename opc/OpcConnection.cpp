#include "OpcConnection.h"

#include "OpcValues.h"
#include "UaBrowse.h"

#include <QLoggingCategory>

#include <cstring>

Q_LOGGING_CATEGORY(lcOpc, "korva.opc")

namespace korva::opc {

using namespace std::chrono_literals;

namespace {

constexpr auto kReconnectInterval = 1s;

ua::BuiltinType builtinTypeOf(const ua::DataValue &dataType, const ua::DataValue &value)
{
    // The DataType attribute names a node; the built-in types are i=1 to i=25 of namespace 0.
    if (!ua::isBad(dataType.status) && dataType.value.type == ua::BuiltinType::NodeId) {
        const auto node = ua::parseNodeId(dataType.value.text, 0);
        if (node && node->ns == 0 && node->kind == ua::NodeId::Kind::Numeric && node->numeric >= 1
            && node->numeric <= ua::kLastBuiltinType)
            return ua::BuiltinType(node->numeric);
    }
    // A derived or structured type: the type of the value the item holds now.
    if (!ua::isBad(value.status) && !value.value.isArray)
        return value.value.type;
    return ua::BuiltinType::Null;
}

} // namespace

OpcConnection::OpcConnection(OpcSettings settings)
    : m_settings(std::move(settings))
    , m_client(m_settings.clientSettings(120000, "korva-opc"))
{ }

OpcConnection::~OpcConnection() = default;

ua::Deadline OpcConnection::deadline() const
{
    return ua::Clock::now() + m_settings.timeout;
}

void OpcConnection::logFailure(const char *what, const std::exception &error) const
{
    qCWarning(lcOpc, "%s %s: %s", what, m_settings.url.c_str(), error.what());
}

void OpcConnection::logCallFailure(const char *what, const Item &item, const std::exception &error) const
{
    // While the server is away every call fails at once: the loss and each reconnection attempt are logged already.
    const auto *uaError = dynamic_cast<const ua::Error *>(&error);
    if (!uaError || uaError->code() != ua::status::BadNotConnected)
        qCDebug(lcOpc, "cannot %s %s: %s", what, item.node.toString().c_str(), error.what());
}

bool OpcConnection::connect()
{
    m_lastAttempt = ua::Clock::now();
    try {
        if (const std::string error = m_settings.firstError(); !error.empty())
            throw ua::Error(ua::status::BadSecurityPolicyRejected, error);
        m_client.connect(m_settings.url, deadline());
        return true;
    } catch (const std::exception &error) {
        logFailure("cannot connect to", error);
        return false;
    }
}

void OpcConnection::disconnect()
{
    m_client.disconnect(deadline());
    m_items.clear();
    m_groups.clear();
    m_itemNames.clear();
    m_browsed = false;
}

void OpcConnection::reconnect(ua::Deadline deadline)
{
    const auto now = ua::Clock::now();
    if (now - m_lastAttempt < kReconnectInterval)
        throw ua::Error(ua::status::BadNotConnected, "lost, reconnecting at most once a second");
    m_lastAttempt = now;
    try {
        if (const std::string error = m_settings.firstError(); !error.empty())
            throw ua::Error(ua::status::BadSecurityPolicyRejected, error);
        m_client.connect(m_settings.url, deadline);
    } catch (const std::exception &error) {
        qCDebug(lcOpc, "cannot reconnect to %s: %s", m_settings.url.c_str(), error.what());
        throw;
    }
    qCInfo(lcOpc, "reconnected to %s", m_settings.url.c_str());
}

template <typename F> auto OpcConnection::withServer(ua::Deadline deadline, F &&work) -> decltype(work())
{
    if (!m_client.connected())
        reconnect(deadline);
    try {
        return work();
    } catch (const ua::Error &error) {
        if (m_client.connected())
            throw; // the server refused: the connection stands
        qCWarning(lcOpc, "connection to %s lost: %s", m_settings.url.c_str(), error.what());
    }
    // The connection broke under the call (a PLC restart, say): one new connection, one more try.
    reconnect(deadline);
    return work();
}

OpcConnection::Check OpcConnection::check(Item &item, ua::Deadline deadline)
{
    try {
        const auto values = withServer(deadline, [&] {
            return m_client.read(
                { { item.node, ua::attribute::DataType }, { item.node, ua::attribute::Value } }, deadline);
        });
        if (ua::isBad(values[0].status)) {
            qCWarning(lcOpc, "%s has no item %s: %s", m_settings.url.c_str(), item.node.toString().c_str(),
                ua::statusName(values[0].status).c_str());
            return Check::Missing;
        }
        item.type = builtinTypeOf(values[0], values[1]);
        item.checked = true;
        return Check::Exists;
    } catch (const std::exception &error) {
        logFailure("cannot check an item on", error);
        return Check::Unreachable;
    }
}

OpcConnection::Item *OpcConnection::find(int32_t group, int32_t item)
{
    const auto found = m_items.find(item);
    return found != m_items.end() && found->second.group == group ? &found->second : nullptr;
}

int32_t OpcConnection::addGroup()
{
    const int32_t handle = m_nextGroup++;
    m_groups.insert(handle);
    return handle;
}

bool OpcConnection::removeGroup(int32_t group)
{
    if (!m_groups.erase(group))
        return false;
    std::erase_if(m_items, [group](const auto &entry) { return entry.second.group == group; });
    return true;
}

int32_t OpcConnection::addItem(int32_t group, std::string_view name)
{
    if (!m_groups.contains(group))
        return 0;
    const auto node = ua::parseNodeId(name, m_settings.defaultNamespace);
    if (!node) {
        qCWarning(lcOpc, "not an item name: %.*s", int(name.size()), name.data());
        return 0;
    }
    Item item { group, *node, ua::BuiltinType::Null, false };
    // An unreachable server does not refuse the item: it is checked by its first read or write.
    if (check(item, deadline()) == Check::Missing)
        return 0;
    const int32_t handle = m_nextItem++;
    m_items.emplace(handle, std::move(item));
    return handle;
}

bool OpcConnection::removeItem(int32_t group, int32_t item)
{
    if (!find(group, item))
        return false;
    m_items.erase(item);
    return true;
}

bool OpcConnection::read(int32_t group, int32_t handle, OpcValue *data, uint64_t *fileTime, int32_t *quality)
{
    Item *item = find(group, handle);
    if (!item)
        return false;
    const auto until = deadline();
    try {
        const auto values = withServer(until, [&] { return m_client.read({ { item->node } }, until); });
        const ua::DataValue &value = values[0];
        if (data)
            fillValue(value.hasValue && !ua::isBad(value.status) ? value.value : ua::Variant {}, *data);
        if (fileTime) {
            const int64_t stamp = value.sourceTimestamp ? value.sourceTimestamp : value.serverTimestamp;
            *fileTime = stamp > 0 ? uint64_t(stamp) : 0;
        }
        if (quality)
            *quality = qualityOf(value.status);
        if (item->type == ua::BuiltinType::Null && !value.value.isArray)
            item->type = value.value.type;
        return true;
    } catch (const std::exception &error) {
        logCallFailure("read", *item, error);
    }
    if (data)
        fillValue({}, *data);
    if (fileTime)
        *fileTime = 0;
    if (quality)
        *quality = OPC_QUALITY_COMM_FAILURE;
    return false;
}

bool OpcConnection::write(int32_t group, int32_t handle, const OpcValue &value)
{
    Item *item = find(group, handle);
    if (!item)
        return false;
    const auto until = deadline();
    if (item->type == ua::BuiltinType::Null && check(*item, until) != Check::Exists)
        return false;
    const auto variant = variantFromValue(value, item->type);
    if (!variant) {
        qCWarning(lcOpc, "the value does not fit item %s of type %s", item->node.toString().c_str(),
            ua::builtinTypeName(item->type));
        return false;
    }
    try {
        const auto results = withServer(until, [&] { return m_client.write({ { item->node, *variant } }, until); });
        if (ua::isGood(results[0]))
            return true;
        qCWarning(lcOpc, "%s refused writing %s: %s", m_settings.url.c_str(), item->node.toString().c_str(),
            ua::statusName(results[0]).c_str());
        // The item's type may have changed on the server: learn it again.
        if ((results[0] & 0xFFFF0000u) == ua::status::BadTypeMismatch)
            item->type = ua::BuiltinType::Null;
    } catch (const std::exception &error) {
        logCallFailure("write", *item, error);
    }
    return false;
}

int32_t OpcConnection::itemCount()
{
    if (!m_browsed) {
        const auto until = deadline();
        try {
            const auto nodes = withServer(until, [&] { return ua::browseVariables(m_client, until); });
            m_itemNames.clear();
            for (const auto &node : nodes)
                m_itemNames.push_back(ua::itemName(node, m_settings.defaultNamespace));
            m_browsed = true;
        } catch (const std::exception &error) {
            logFailure("cannot browse", error);
            return -1;
        }
    }
    return int32_t(m_itemNames.size());
}

bool OpcConnection::itemName(int32_t index, char *name, int32_t size)
{
    if (!name || size <= 0 || index < 0 || itemCount() <= index)
        return false;
    const std::string &text = m_itemNames[size_t(index)];
    const size_t length = std::min(text.size(), size_t(size - 1));
    std::memcpy(name, text.data(), length);
    name[length] = '\0';
    return true;
}

} // namespace korva::opc
