#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>

#include <functional>

namespace korva::db {

inline const QString DataBase = QStringLiteral("Data_Base");

// The module's named databases. An alias is bound on the GUI thread to a connection the module does not own
// (the host's, adopted by DBSync) or one it opened itself. A Qt connection may only be used by the thread that
// opened it, so any other thread that names the alias gets a connection of its own to the same plant, with the
// same user and the same session company; it is closed when that thread ends.
namespace Aliases {

// Binds alias to db for the calling (GUI) thread. The session company is the one db's session holds now.
void adopt(const QString &alias, const QSqlDatabase &db);
// Drops the alias' reference; the connection itself stays open (it belongs to whoever opened it).
void release(const QString &alias);
bool isBound(const QString &alias);

// The connection the calling thread must use for alias. Throws korva::Error when the alias is not bound.
QSqlDatabase database(const QString &alias = DataBase);

// For a thread that uses a connection of its own for alias: closes it and opens a new one to the same plant, when
// the server has dropped the old one. False on the binding thread, whose connection belongs to whoever opened it.
// Throws ConnectionLost while the server cannot be reached. Nothing may still use the old connection.
bool reopen(const QString &alias = DataBase);

// The company the alias' sessions work for; thread connections follow it before their next statement.
void setSessionCompany(const QString &alias, const QVariant &company);
QVariant sessionCompany(const QString &alias);

// Called on the binding thread when the alias is named while nothing is bound, so that the module can connect
// by itself (it then binds the alias); no connector means the alias must be bound first.
void setConnector(const QString &alias, std::function<void()> connector);

// Role password for sessions the module opens by itself; never logged.
void setRolePassword(const QString &password);

} // namespace Aliases
} // namespace korva::db
