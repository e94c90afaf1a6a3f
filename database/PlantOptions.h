#pragma once

#include "PlantConfig.h"

#include <QProcessEnvironment>

class QCommandLineParser;

namespace korva::db {

// Command-line options that say which plant to open, shared by korva-host and korva-db:
//   --sqlite FOLDER | --postgres [--host H] [--port P] [--dbname D] [--user U] | --settings FILE
// The password is never an option: it comes from KORVA_DB_PASSWORD or, on a terminal, a prompt.
void addPlantOptions(QCommandLineParser &parser);
PlantConfig plantConfigFrom(const QCommandLineParser &parser);

// Where the embedded default plant lives: $KORVA_PLANT, else the user's data folder.
QString defaultPlantFolder();

// KORVA_DB_PASSWORD, else asked on the terminal without echo; empty when there is neither.
QString plantPassword(const PlantConfig &config);

// This process' environment without the passwords it may carry (KORVA_DB_PASSWORD, KORVA_ROLE_PASSWORD,
// PGPASSWORD): what a program started by a tool (a simulator, a script) gets, since it has no business with them.
QProcessEnvironment environmentWithoutSecrets();

} // namespace korva::db
