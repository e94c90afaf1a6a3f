#pragma once

#include "PlantConfig.h"

#include <QSqlDatabase>
#include <QStringList>

namespace korva::db {

// The plant's schemas; on SQLite each is one file of the plant folder attached under its name.
const QStringList &plantSchemas();

// Opens a connection to an existing plant under a Qt connection name and prepares it for the module's
// statements (schemas attached or on the search path, routines available, `dual`). Throws korva::Error when
// the plant cannot be reached. With createMissing, a SQLite folder and its files are created (plant set-up only).
QSqlDatabase openPlant(const PlantConfig &config, const QString &connectionName, bool createMissing = false);

// Closes and forgets a connection that openPlant() opened.
void closePlant(const QString &connectionName);

Engine engineOf(const QSqlDatabase &db);

// True when the server has dropped db's connection (seen once a statement on it failed). SQLite never does.
bool connectionLost(const QSqlDatabase &db);
QString plantFolderOf(const QSqlDatabase &db);

// True when the plant's session table exists: the plant has been created.
bool plantExists(const QSqlDatabase &db);

// What the operator is told of a database that holds no plant, on either engine.
QString noPlantMessage(const PlantConfig &config);

} // namespace korva::db
