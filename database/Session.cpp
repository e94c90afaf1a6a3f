/*
 * Prepares and queries a plant database session through server routines called as SELECT ... FROM
 * dual. setUpSession runs in a fixed order: it enables the role, sets the session formats, then
 * stores the company. readSessionCompany reads the company back through pkg_korva_get_empresa.
 * boundSessionWaits sets the PostgreSQL timeouts on the server and registers the connection with
 * VigiaResposta, which bounds waits on the station's side.
 */
#include "Session.h"

#include "Connection.h"
#include "Dialect.h"
#include "Error.h"
#include "Query.h"
#include "Timeouts.h"
#include "VigiaResposta.h"

namespace korva::db {

void setUpSession(const QSqlDatabase &db, const QVariant &company, const QString &rolePassword)
{
    enableRole(db, Dialect::roleStatement(engineOf(db)), rolePassword);
    Query query(db);
    query << QStringLiteral("SELECT set_nls_parameters() AS ok FROM dual");
    query.exec();
    query.clear();
    setSessionCompanyOn(db, company);
}

void boundSessionWaits(const QSqlDatabase &db, const Timeouts &timeouts)
{
    // On other engines the connection is not registered with VigiaResposta either, so its waits
    // stay unbounded by the station.
    if (engineOf(db) != Engine::Postgres)
        return;
    // A stuck statement or a box left half done must not hold its rows, and the lot lock, from the other stations.
    const QList<QPair<QString, int>> settings { { QStringLiteral("statement_timeout"), timeouts.statementMs },
        { QStringLiteral("lock_timeout"), timeouts.lockMs },
        { QStringLiteral("idle_in_transaction_session_timeout"), timeouts.idleInTransactionMs } };
    for (const auto &[name, milliseconds] : settings) {
        Query query(db);
        // The false argument makes each setting last for the whole session rather than only the
        // current transaction. The milliseconds are bound as text.
        query << QStringLiteral("SELECT set_config(:nome, :valor, false) AS ok FROM dual");
        query.bind(QStringLiteral("nome"), name).bind(QStringLiteral("valor"), QString::number(milliseconds)).exec();
    }
    // And on the station's side, for a server that takes the statement and never answers.
    VigiaResposta::vigiar(db, timeouts.respostaMs());
}

void enableRole(const QSqlDatabase &db, const QString &statement, const QString &password)
{
    if (statement.isEmpty() || password.isEmpty())
        return;
    try {
        Query query(db);
        query << statement;
        query.bind(QStringLiteral("senha"), password).exec();
    } catch (const std::exception &) {
        // The caught exception's text, which may quote the password, is not passed on; only the
        // statement is named.
        throw Error(QStringLiteral("Não foi possível habilitar o papel da aplicação no banco de dados."), statement);
    }
}

QString sessionParameter(const QStringList &params, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &line : params) {
        // The prefix includes the '=', so name "PORT" matches "port=5432" and gives "5432", but it
        // does not match "PORTA=1".
        if (line.startsWith(prefix, Qt::CaseInsensitive))
            return line.mid(prefix.size());
    }
    return {};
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
    // Bound as a double, so a null or non-numeric company is sent as 0.
    query.bind(QStringLiteral("empresa"), company.toDouble());
    query.exec();
}

} // namespace korva::db
