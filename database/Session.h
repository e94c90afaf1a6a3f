#pragma once

#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>

namespace korva::db {

struct Timeouts;

// Set-up of a session for the plant: the role, the session formats and the company.
void setUpSession(const QSqlDatabase &db, const QVariant &company, const QString &rolePassword);

// Statement, lock and idle-in-transaction timeouts of a PostgreSQL session (nothing on SQLite). Only for the
// sessions the station opens for itself (its threads' connections): the host's own session, which the module
// borrows, keeps the host's settings, so that none of the host's long queries or open transactions is cut.
void boundSessionWaits(const QSqlDatabase &db, const Timeouts &timeouts);

// Enables the application role on db by `statement` (Dialect::roleStatement), which takes the password as the
// bound value :senha: the password never becomes statement text. A refusal is reported without the server's text,
// which may quote the values it was given. Nothing is done without a statement or a password.
void enableRole(const QSqlDatabase &db, const QString &statement, const QString &password);

// The value of `name` in the host's session parameters, lines of NAME=VALUE (the name in any letter case): what
// follows the first "=" of the first line of that name; empty when none.
QString sessionParameter(const QStringList &params, const QString &name);

// The company the session of db works for now (null when none was set).
QVariant readSessionCompany(const QSqlDatabase &db);
void setSessionCompanyOn(const QSqlDatabase &db, const QVariant &company);

} // namespace korva::db
