#pragma once

#include <QSqlDatabase>
#include <QVariant>

namespace korva::db {

// Set-up of a session the module opens by itself: the role, the session formats, the company.
void setUpSession(const QSqlDatabase &db, const QVariant &company, const QString &rolePassword);

// The company the session of db works for now (null when none was set).
QVariant readSessionCompany(const QSqlDatabase &db);
void setSessionCompanyOn(const QSqlDatabase &db, const QVariant &company);

} // namespace korva::db
