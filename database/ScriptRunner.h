#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace korva::db {

// Splits a SQL script into statements at the semicolons that end them, keeping quoted text, PostgreSQL
// dollar-quoted bodies and SQLite trigger bodies whole. Comment-only pieces are dropped.
QStringList splitStatements(const QString &script);

// Runs every statement of a script on db, binding each named value of `values` that the statement uses.
// Throws korva::DatabaseError naming the failing statement.
void runScript(const QSqlDatabase &db, const QString &script, const QVariantMap &values = {});

} // namespace korva::db
