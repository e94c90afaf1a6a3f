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

} // namespace korva
