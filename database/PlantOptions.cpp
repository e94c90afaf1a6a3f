#include "PlantOptions.h"

#include <QCommandLineParser>
#include <QDir>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>
#include <termios.h>
#include <unistd.h>

namespace korva::db {

void addPlantOptions(QCommandLineParser &parser)
{
    parser.addOptions({
        { QStringLiteral("sqlite"), QStringLiteral("SQLite plant folder (default: %1).").arg(defaultPlantFolder()),
            QStringLiteral("folder") },
        { QStringLiteral("postgres"), QStringLiteral("Use a PostgreSQL plant database.") },
        { QStringLiteral("host"), QStringLiteral("PostgreSQL host (default: localhost)."), QStringLiteral("host"),
            QStringLiteral("localhost") },
        { QStringLiteral("port"), QStringLiteral("PostgreSQL port (default: 5432)."), QStringLiteral("port"),
            QStringLiteral("5432") },
        { QStringLiteral("dbname"), QStringLiteral("PostgreSQL database (default: korva)."), QStringLiteral("name"),
            QStringLiteral("korva") },
        { QStringLiteral("user"), QStringLiteral("Database user."), QStringLiteral("user") },
        { QStringLiteral("settings"),
            QStringLiteral("INI file with a [database] group (engine, folder, host, port,"
                           " name, user)."),
            QStringLiteral("file") },
    });
}

QString defaultPlantFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("KORVA_PLANT");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("korva/plant"));
}

PlantConfig plantConfigFrom(const QCommandLineParser &parser)
{
    PlantConfig config;
    if (parser.isSet(QStringLiteral("settings"))) {
        QSettings settings(parser.value(QStringLiteral("settings")), QSettings::IniFormat);
        config = PlantConfig::fromSettings(settings);
    } else if (parser.isSet(QStringLiteral("postgres"))) {
        config.engine = Engine::Postgres;
    }
    if (parser.isSet(QStringLiteral("host")) || config.host.isEmpty())
        config.host = parser.value(QStringLiteral("host"));
    if (parser.isSet(QStringLiteral("port")))
        config.port = parser.value(QStringLiteral("port")).toInt();
    if (parser.isSet(QStringLiteral("dbname")) || config.database.isEmpty())
        config.database = parser.value(QStringLiteral("dbname"));
    if (parser.isSet(QStringLiteral("user")))
        config.user = parser.value(QStringLiteral("user"));
    if (config.user.isEmpty())
        config.user = qEnvironmentVariable("USER", QStringLiteral("korva"));
    if (parser.isSet(QStringLiteral("sqlite"))) {
        config.engine = Engine::Sqlite;
        config.folder = parser.value(QStringLiteral("sqlite"));
    }
    if (config.engine == Engine::Sqlite && config.folder.isEmpty())
        config.folder = defaultPlantFolder();
    if (config.engine == Engine::Postgres)
        config.password = plantPassword(config);
    return config;
}

QString plantPassword(const PlantConfig &config)
{
    if (qEnvironmentVariableIsSet("KORVA_DB_PASSWORD"))
        return qEnvironmentVariable("KORVA_DB_PASSWORD");
    if (!isatty(STDIN_FILENO))
        return {};
    std::fprintf(stderr, "Senha de %s: ", qPrintable(config.describe()));
    std::fflush(stderr);
    termios old {};
    tcgetattr(STDIN_FILENO, &old);
    termios silent = old;
    silent.c_lflag &= ~tcflag_t(ECHO);
    tcsetattr(STDIN_FILENO, TCSANOW, &silent);
    char buffer[256] = {};
    const bool read = std::fgets(buffer, sizeof buffer, stdin) != nullptr;
    tcsetattr(STDIN_FILENO, TCSANOW, &old);
    std::fprintf(stderr, "\n");
    return read ? QString::fromLocal8Bit(buffer).trimmed() : QString();
}

QProcessEnvironment environmentWithoutSecrets()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *secret : { "KORVA_DB_PASSWORD", "KORVA_ROLE_PASSWORD", "PGPASSWORD" })
        environment.remove(QLatin1String(secret));
    return environment;
}

} // namespace korva::db
