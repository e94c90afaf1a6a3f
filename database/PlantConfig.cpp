#include "PlantConfig.h"

#include "Connection.h"

#include <QSettings>
#include <QSqlDatabase>
#include <QUrl>

namespace korva::db {

PlantConfig PlantConfig::fromSettings(QSettings &settings)
{
    PlantConfig config;
    settings.beginGroup(QStringLiteral("database"));
    const QString engine = settings.value(QStringLiteral("engine"), QStringLiteral("sqlite")).toString().toLower();
    config.engine = engine.startsWith(QLatin1String("postgres")) ? Engine::Postgres : Engine::Sqlite;
    config.folder = settings.value(QStringLiteral("folder")).toString();
    config.host = settings.value(QStringLiteral("host"), QStringLiteral("localhost")).toString();
    config.port = settings.value(QStringLiteral("port"), 5432).toInt();
    config.database = settings.value(QStringLiteral("name"), QStringLiteral("korva")).toString();
    config.user = settings.value(QStringLiteral("user")).toString();
    settings.endGroup();
    return config;
}

PlantConfig PlantConfig::fromConnection(const QSqlDatabase &db)
{
    PlantConfig config;
    config.user = db.userName();
    config.password = db.password();
    if (engineOf(db) == Engine::Postgres) {
        config.engine = Engine::Postgres;
        config.host = db.hostName();
        config.port = db.port() > 0 ? db.port() : 5432;
        config.database = db.databaseName();
    } else {
        config.engine = Engine::Sqlite;
        config.folder = plantFolderOf(db);
    }
    return config;
}

QString PlantConfig::describe() const
{
    if (engine == Engine::Sqlite)
        return QStringLiteral("SQLite %1").arg(folder);
    return QStringLiteral("PostgreSQL %1@%2:%3/%4").arg(user, host).arg(port).arg(database);
}

QString engineName(Engine engine)
{
    return engine == Engine::Sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
}

} // namespace korva::db
