#include "Session.h"

#include "Connection.h"
#include "Dialect.h"
#include "Query.h"

namespace korva::db {

void setUpSession(const QSqlDatabase &db, const QVariant &company, const QString &rolePassword)
{
    Query query(db);
    const QString role = Dialect::roleStatement(engineOf(db));
    if (!role.isEmpty() && !rolePassword.isEmpty()) {
        // The password travels as the statement's only literal (Oracle takes no bind here); it is never logged.
        query << role + Dialect::quotedIdentifier(rolePassword);
        query.exec();
        query.clear();
    }
    query << QStringLiteral("SELECT set_nls_parameters() AS ok FROM dual");
    query.exec();
    query.clear();
    setSessionCompanyOn(db, company);
}

QVariant readSessionCompany(const QSqlDatabase &db)
{
    Query query(db);
    query << QStringLiteral("SELECT pkg_korva_get_empresa() AS empresa FROM dual");
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

void setSessionCompanyOn(const QSqlDatabase &db, const QVariant &company)
{
    Query query(db);
    query << QStringLiteral("SELECT pkg_korva_set_empresa(:empresa) AS ok FROM dual");
    query.bind(QStringLiteral("empresa"), company.toDouble());
    query.exec();
}

} // namespace korva::db
