#include "PontoSalvamento.h"

#include "Connection.h"
#include "Error.h"
#include "Query.h"
#include "Transacao.h"

namespace korva::db {

namespace {

void executar(const QString &alias, const char *sql)
{
    Query query(alias);
    query << sql;
    query.exec();
}

} // namespace

bool tentarIsolado(const std::function<void()> &trabalho, const QString &alias)
{
    const QSqlDatabase db = Aliases::database(alias);
    const bool salvar = engineOf(db) == Engine::Postgres && Transacao::emAndamento(db);
    if (salvar)
        executar(alias, "SAVEPOINT tentativa_isolada");
    try {
        trabalho();
    } catch (const ConnectionLost &) {
        throw;
    } catch (const DatabaseError &) {
        if (salvar)
            executar(alias, "ROLLBACK TO SAVEPOINT tentativa_isolada");
        return false;
    }
    if (salvar)
        executar(alias, "RELEASE SAVEPOINT tentativa_isolada");
    return true;
}

} // namespace korva::db
