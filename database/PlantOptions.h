#pragma once

#include "PlantConfig.h"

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

} // namespace korva::db
