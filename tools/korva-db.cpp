// korva-db: creates a plant database on SQLite or PostgreSQL and loads the demo plant.

#include "CommonRoutines.h"
#include "Connection.h"
#include "Error.h"
#include "PlantBuilder.h"
#include "PlantOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using namespace korva;
using namespace korva::db;

// Exit codes: 0 when the command finished, or when init found the plant already there with
// --if-missing; 1 for a missing or unknown command; 2 when any step threw. Success is also marked
// by "Pronto" and the plant's description on standard output.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-db"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Creates a plant database.\n\n"
        "  korva-db init [--demo] [--force] [plant options]   create a plant (refuses to replace one unless --force)\n"
        "  korva-db demo [plant options]                      load the demo plant into an empty plant\n"
        "  korva-db upgrade [plant options]                   bring an existing plant's schema, routines and triggers "
        "up to date\n"
        "  korva-db painel-role --role NAME [plant options]   PostgreSQL: the read-only login role of korva-painel\n"
        "                                                     (its password from KORVA_PAINEL_DB_PASSWORD, if set)"));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("init, demo, upgrade or painel-role"));
    addPlantOptions(parser);
    parser.addOptions({
        { QStringLiteral("force"), QStringLiteral("Replace an existing plant (its data is lost).") },
        { QStringLiteral("demo"), QStringLiteral("Load the demo plant after creating it.") },
        { QStringLiteral("if-missing"), QStringLiteral("With init: do nothing when the plant exists.") },
        { QStringLiteral("station"), QStringLiteral("Station name the demo is made for (default: this machine's)."),
            QStringLiteral("name") },
        { QStringLiteral("role"), QStringLiteral("With painel-role: the role korva-painel logs in as."),
            QStringLiteral("name") },
    });
    // process() handles --help and unknown options itself and exits before the command word is
    // read.
    parser.process(app);

    // value(0) is an empty string when no positional argument was given, so that case is rejected
    // by the check below like an unknown word; extra positional arguments are ignored.
    const QString command = parser.positionalArguments().value(0);
    const QStringList commands { QStringLiteral("init"), QStringLiteral("demo"), QStringLiteral("upgrade"),
        QStringLiteral("painel-role") };
    if (!commands.contains(command)) {
        std::fprintf(stderr, "korva-db: say init, demo, upgrade or painel-role (see --help).\n");
        return 1;
    }

    const PlantConfig config = plantConfigFrom(parser);
    const bool force = parser.isSet(QStringLiteral("force"));
    try {
        // For SQLite the plant is the file korva.db in the configured folder. --if-missing returns
        // before anything is opened, and --force removes the old plant before the connection is
        // opened on it.
        if (command == QLatin1String("init") && config.engine == Engine::Sqlite) {
            const bool exists = QFile::exists(QDir(config.folder).filePath(QStringLiteral("korva.db")));
            if (exists && parser.isSet(QStringLiteral("if-missing"))) {
                std::printf("A planta já existe: %s\n", qPrintable(config.describe()));
                return 0;
            }
            if (exists && force)
                PlantBuilder::removeSqlitePlant(config.folder);
        }
        QSqlDatabase db = openPlant(config, QStringLiteral("korva-db"), command == QLatin1String("init"));
        PlantBuilder builder(db);
        builder.setProgress([](const QString &step) { std::printf("%s...\n", qPrintable(step)); });
        if (command == QLatin1String("init")) {
            // The same --if-missing check, asked of the open database, so it also covers
            // PostgreSQL; for SQLite it repeats the file check above.
            if (plantExists(db) && parser.isSet(QStringLiteral("if-missing"))) {
                std::printf("A planta já existe: %s\n", qPrintable(config.describe()));
                return 0;
            }
            builder.create(force);
        }
        if (command == QLatin1String("upgrade")) {
            // upgrade returns the number of steps it applied; zero means the schema was already at
            // currentVersion, the number both messages print.
            const int steps = builder.upgrade();
            std::printf(steps == 0 ? "A planta já está na versão %d do esquema.\n"
                                   : "Planta atualizada para a versão %d do esquema.\n",
                PlantBuilder::currentVersion());
        }
        // An unset KORVA_PAINEL_DB_PASSWORD passes an empty password; --role is passed as given,
        // empty when absent.
        if (command == QLatin1String("painel-role"))
            builder.grantPageRole(
                parser.value(QStringLiteral("role")), qEnvironmentVariable("KORVA_PAINEL_DB_PASSWORD"));
        // The demo loads for the demo command and also after any other command run with --demo.
        // Because it comes after create, init --demo loads it into the plant just made.
        if (command == QLatin1String("demo") || parser.isSet(QStringLiteral("demo"))) {
            const QString station
                = parser.isSet(QStringLiteral("station")) ? parser.value(QStringLiteral("station")) : NomeEstacao();
            builder.loadDemo(station, config.user);
        }
        std::printf("Pronto: %s\n", qPrintable(config.describe()));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korva-db: %s\n", qPrintable(messageOf(e)));
        // Error carries a detail beyond its message; only the first 2000 characters of it are
        // printed.
        if (auto *error = dynamic_cast<const Error *>(&e); error && !error->detail().isEmpty())
            std::fprintf(stderr, "%s\n", qPrintable(error->detail().left(2000)));
        return 2;
    }
    return 0;
}
