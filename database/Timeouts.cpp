/*
 * Reads the station's wait bounds from the "timeouts/" keys of station.ini over the struct's
 * defaults, and renders the libpq connection options from them.
 */
#include "Timeouts.h"

#include "StationSettings.h"

namespace korva::db {

namespace {

void read(const QSettings &settings, const char *key, int &value)
{
    // value is both the fallback and the result, so "timeouts/lockMs=0" or a missing key keeps
    // 15000.
    value = positiveSetting(settings, QStringLiteral("timeouts/") + QLatin1String(key), value);
}

} // namespace

Timeouts Timeouts::current()
{
    const auto settings = stationSettings();
    Timeouts timeouts;
    read(*settings, "statementMs", timeouts.statementMs);
    read(*settings, "lockMs", timeouts.lockMs);
    read(*settings, "idleInTransactionMs", timeouts.idleInTransactionMs);
    read(*settings, "keepaliveIdleS", timeouts.keepaliveIdleS);
    read(*settings, "userTimeoutMs", timeouts.userTimeoutMs);
    read(*settings, "labelWaitMs", timeouts.labelWaitMs);
    read(*settings, "layoutSqlMs", timeouts.layoutSqlMs);
    return timeouts;
}

QString Timeouts::connectOptions() const
{
    // With the defaults this gives "...keepalives_idle=5;...;tcp_user_timeout=15000".
    return QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=%1;keepalives_interval=2;"
                          "keepalives_count=3;tcp_user_timeout=%2")
        .arg(keepaliveIdleS)
        .arg(userTimeoutMs);
}

} // namespace korva::db
