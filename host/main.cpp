// korva-host: stands in for the ERP that carries the station module. It opens the plant database, writes the
// session rows the module reads, loads the module from its own folder and calls its exports in order.

#include "Connection.h"
#include "Error.h"
#include "PastaBibliotecas.h"
#include "PlantOptions.h"
#include "Query.h"
#include "Session.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QSqlDatabase>

#include <cstdio>
#include <dlfcn.h>

using namespace korva;
using namespace korva::db;

namespace {

// The codes let a caller tell a database failure apart from a module failure.
enum ExitCode { Ok = 0, Usage = 1, DatabaseFailed = 2, ModuleFailed = 3 };

using DBSyncFn = void (*)(void *, QSqlDatabase *, void *);
using OpenFn = void (*)(void *, bool);
using ExitFn = void (*)();

void fail(const QString &text)
{
    std::fprintf(stderr, "korva-host: %s\n", qPrintable(text));
}

// What the module needs to know of this session, as the rows it consumes at DBSync; never the password.
void writeSessionRows(const QSqlDatabase &db, const PlantConfig &config, int language, int company)
{
    // ENGINE comes first, then either the SQLite folder (made absolute) or host, port and
    // database, and last the user, language and company.
    QList<QPair<QString, QString>> rows { { QStringLiteral("ENGINE"), engineName(config.engine) } };
    if (config.engine == Engine::Sqlite) {
        rows.append({ QStringLiteral("PLANT FOLDER"), QDir(config.folder).absolutePath() });
    } else {
        rows.append({ QStringLiteral("SERVER NAME"), config.host });
        rows.append({ QStringLiteral("PORT"), QString::number(config.port) });
        rows.append({ QStringLiteral("DATABASE NAME"), config.database });
    }
    rows.append({ QStringLiteral("USER NAME"), config.user });
    rows.append({ QStringLiteral("LANGUAGE"), QString::number(language) });
    rows.append({ QStringLiteral("DEFAULT COMPANY"), QString::number(company) });

    int order = 0;
    for (const auto &[name, value] : rows) {
        Query insert(db);
        insert << "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES (:name, :value, :ordem)";
        // Each name gets the *BDE* prefix, and n_value holds its 1-based position. DEFAULT COMPANY
        // therefore gets 5 for SQLite (ENGINE, PLANT FOLDER, USER NAME, LANGUAGE, DEFAULT COMPANY)
        // and 7 for a server plant.
        insert.bind(QStringLiteral("name"), QStringLiteral("*BDE*") + name)
            .bind(QStringLiteral("value"), value)
            .bind(QStringLiteral("ordem"), ++order)
            .exec();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // The platform is chosen when QApplication is constructed, so offscreen must be set before
    // that whenever no display variable is present.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        fail(QStringLiteral("no display: the station runs offscreen, invisible (QT_QPA_PLATFORM=offscreen)."));
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("korva-host"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Opens the automated production station of a plant."));
    parser.addHelpOption();
    addPlantOptions(parser);
    parser.addOptions({
        { QStringLiteral("non-modal"), QStringLiteral("Open the station window non-modally (no clock check).") },
        { QStringLiteral("language"), QStringLiteral("1 Portuguese, 2 Spanish, 3 English (default 1)."),
            QStringLiteral("n"), QStringLiteral("1") },
        { QStringLiteral("company"), QStringLiteral("Company of the session (default 1)."), QStringLiteral("code"),
            QStringLiteral("1") },
        { QStringLiteral("module"), QStringLiteral("Module to load (default: the one beside this program)."),
            QStringLiteral("path") },
    });
    parser.process(app);

    const PlantConfig config = plantConfigFrom(parser);
    // toInt turns a non-numeric code into 0.
    const int company = parser.value(QStringLiteral("company")).toInt();
    QSqlDatabase db;
    // Opening, the plant check, session setup and the session rows run in this order, and any
    // exception ends with DatabaseFailed before the module is loaded.
    try {
        db = openPlant(config, QStringLiteral("korva-host"));
        if (!plantExists(db))
            throw Error(noPlantMessage(config));
        // The role password is read only from the environment and is not passed to
        // writeSessionRows.
        setUpSession(db, company, qEnvironmentVariable("KORVA_ROLE_PASSWORD"));
        writeSessionRows(db, config, parser.value(QStringLiteral("language")).toInt(), company);
    } catch (const std::exception &e) {
        fail(messageOf(e));
        return DatabaseFailed;
    }

    // Without --module, the library is taken from the folder pastaBibliotecas returns for its file
    // name.
    const QString modulePath = parser.isSet(QStringLiteral("module"))
        ? parser.value(QStringLiteral("module"))
        : QDir(pastaBibliotecas(QStringLiteral("libR40712_QX80346.so")))
              .filePath(QStringLiteral("libR40712_QX80346.so"));
    // RTLD_NOW resolves every symbol at load time, so a missing dependency fails here, and
    // RTLD_LOCAL keeps the module's symbols out of the global namespace.
    void *module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        fail(QStringLiteral("não foi possível carregar o módulo %1: %2")
                 .arg(modulePath, QString::fromLocal8Bit(dlerror())));
        return ModuleFailed;
    }
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto open = reinterpret_cast<OpenFn>(dlsym(module, "Ex_F_ProducaoAutomatizada"));
    auto libExit = reinterpret_cast<ExitFn>(dlsym(module, "LibExit"));
    // All three exports must be present before any of them is called.
    if (!dbSync || !open || !libExit) {
        fail(QStringLiteral("o módulo %1 não exporta DBSync, Ex_F_ProducaoAutomatizada e LibExit.").arg(modulePath));
        return ModuleFailed;
    }

    int result = Ok;
    try {
        // DBSync runs before the window opens, so the module already has the connection and the
        // session rows written above.
        dbSync(nullptr, &db, nullptr);
        const bool modal = !parser.isSet(QStringLiteral("non-modal"));
        open(nullptr, modal);
        // Only the non-modal path runs the event loop here, and its return value becomes the exit
        // code.
        if (!modal)
            result = app.exec();
    } catch (const std::exception &e) {
        fail(messageOf(e));
        result = ModuleFailed;
    }
    // Runs whether or not the calls above threw.
    libExit();
    // The module stays loaded: Qt keeps type information of its classes until the process ends.
    return result;
}
