#include "OpcSettings.h"

#include "StationSettings.h"

#include <QFileInfo>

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

constexpr char kPasswordVariable[] = "KORVA_OPC_PASSWORD";

} // namespace

ua::ClientSettings OpcSettings::clientSettings(double sessionTimeoutMs, std::string sessionName) const
{
    ua::ClientSettings settings;
    settings.channelLifetimeMs = channelLifetimeMs;
    settings.sessionTimeoutMs = sessionTimeoutMs;
    settings.sessionName = std::move(sessionName);
    settings.security = security;
    return settings;
}

bool setSecurity(OpcSettings &settings, std::string_view policy, std::string_view mode, std::string_view user)
{
    const ua::SecurityPolicy *found = ua::findSecurityPolicy(policy.empty() ? "None" : policy);
    const auto parsedMode = ua::parseSecurityMode(mode.empty() ? "None" : mode);
    if (!found) {
        settings.error
            = "unknown security policy \"" + std::string(policy) + "\" (None, Basic256Sha256 or Aes128_Sha256_RsaOaep)";
        return false;
    }
    if (!parsedMode) {
        settings.error = "unknown security mode \"" + std::string(mode) + "\" (None, Sign or SignAndEncrypt)";
        return false;
    }
    if ((found->encryptionKeyLength == 0) != (*parsedMode == ua::SecurityMode::None)) {
        settings.error = "security policy " + std::string(found->name) + " with mode "
            + ua::securityModeName(*parsedMode) + ": a policy other than None needs Sign or SignAndEncrypt";
        return false;
    }
    settings.security.policy = found;
    settings.security.mode = *parsedMode;
    settings.security.userName = std::string(user);
    if (!user.empty() && qEnvironmentVariableIsSet(kPasswordVariable))
        settings.security.password = qEnvironmentVariable(kPasswordVariable).toStdString();
    return true;
}

OpcSettings opcSettings(std::string_view serverName)
{
    OpcSettings result;
    const auto settings = stationSettings();
    const QString name = QString::fromUtf8(serverName.data(), qsizetype(serverName.size())).trimmed();
    if (isAddress(serverName)) {
        result.url = name.toStdString();
    } else if (!name.isEmpty()) {
        const QString key = QStringLiteral("opcServers/") + name;
        result.url = settings->value(key).toString().trimmed().toStdString();
        const auto text = [&](const char *field) {
            return settings->value(key + QLatin1Char('/') + QLatin1String(field)).toString().trimmed().toStdString();
        };
        const std::string user = text("user");
        if (setSecurity(result, text("policy"), text("mode"), user) && !user.empty()
            && !qEnvironmentVariableIsSet(kPasswordVariable) && settings->contains(key + QStringLiteral("/password"))) {
            // A password in a file others can read is no secret: refused rather than sent.
            const QFileInfo file(settings->fileName());
            if (file.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
                result.passwordError = "the station settings hold the OPC password of " + name.toStdString()
                    + " but others can read them: chmod 600 " + settings->fileName().toStdString();
            else
                result.security.password = settings->value(key + QStringLiteral("/password")).toString().toStdString();
        }
    }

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
