#pragma once

#include <QSettings>

#include <memory>

namespace korva {

// The station's own settings (port aliases, error sound, role password): one INI file of the user,
// ~/.config/korva/station.ini.
inline std::unique_ptr<QSettings> stationSettings()
{
    return std::make_unique<QSettings>(
        QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"));
}

// A positive whole number of the station's settings: a missing, unreadable or non-positive value keeps fallback.
inline int positiveSetting(const QSettings &settings, const QString &key, int fallback)
{
    bool ok = false;
    const int value = settings.value(key).toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

} // namespace korva
