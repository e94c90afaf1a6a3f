#pragma once

#include <QString>

class QSettings;
class QSqlDatabase;

namespace korva::db {

enum class Engine { Sqlite, Postgres };

// How to reach a plant database. SQLite: a folder with one file per schema. PostgreSQL: a server database.
// The password never comes from a settings file or a command line; callers fill it from the environment
// (KORVA_DB_PASSWORD) or a prompt.
struct PlantConfig
{
    Engine engine = Engine::Sqlite;
    QString folder; // SQLite
    QString host; // PostgreSQL
    int port = 5432;
    QString database;
    QString user;
    QString password;

    // Reads the [database] group: engine=sqlite|postgresql, folder, host, port, name, user.
    static PlantConfig fromSettings(QSettings &settings);
    // The plant an open connection reaches (a connection opened by openPlant()).
    static PlantConfig fromConnection(const QSqlDatabase &db);

    QString describe() const; // for messages: never holds the password

    bool operator==(const PlantConfig &) const = default;
};

QString engineName(Engine engine);

} // namespace korva::db
