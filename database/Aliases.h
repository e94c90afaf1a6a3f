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

// The server has dropped the calling thread's connection for alias: a thread's own connection is closed and a new
// one opened to the same plant; the bound connection (the binding thread's, maybe the host's) is opened again in
// place with its session set up as before. Throws ConnectionLost while the server cannot be reached; false when the
// alias is not bound. Nothing may still use a thread's old connection.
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
