#include "OpcSettings.h"

#include "StationSettings.h"

#include <algorithm>
#include <cctype>

namespace korva::opc {

namespace {

bool isAddress(std::string_view name)
{
    constexpr std::string_view scheme = "opc.tcp://";
    return name.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), name.begin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

} // namespace

OpcSettings opcSettings(std::string_view serverName)
{
    OpcSettings result;
    const auto settings = stationSettings();
    const QString name = QString::fromUtf8(serverName.data(), qsizetype(serverName.size())).trimmed();
    if (isAddress(serverName))
        result.url = name.toStdString();
    else if (!name.isEmpty())
        result.url = settings->value(QStringLiteral("opcServers/") + name).toString().trimmed().toStdString();

    bool ok = false;
    const int ns = settings->value(QStringLiteral("opc/namespace"), 2).toInt(&ok);
    if (ok && ns >= 0 && ns <= 0xFFFF)
        result.defaultNamespace = uint16_t(ns);
    const int timeout = settings->value(QStringLiteral("opc/timeoutMs"), 3000).toInt(&ok);
    if (ok && timeout > 0)
        result.timeout = std::chrono::milliseconds(std::min(timeout, 60000));
    const uint lifetime = settings->value(QStringLiteral("opc/channelLifetimeMs"), 600000).toUInt(&ok);
    if (ok && lifetime > 0)
        result.channelLifetimeMs = lifetime;
    return result;
}

} // namespace korva::opc
