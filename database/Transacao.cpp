#include "Transacao.h"

#include "Connection.h"
#include "Error.h"
#include "Query.h"
#include "VigiaResposta.h"

#include <QLoggingCategory>
#include <QSet>
#include <QSqlError>

#include <atomic>

Q_LOGGING_CATEGORY(lcTransacao, "korva.db.transaction")

namespace korva::db {

namespace {

// Connections with a unit of work open, per thread (a connection belongs to one thread).
thread_local QSet<QString> abertas;

std::atomic<Transacao::AposCommit> aposCommit { nullptr };

// BEGIN, COMMIT and ROLLBACK wait for the server's answer as any statement does.
bool vigiado(QSqlDatabase &db, bool (QSqlDatabase::*comando)())
{
    const VigiaResposta::Espera espera(db);
    return (db.*comando)();
}

} // namespace

Transacao::Transacao(const QString &alias)
    : m_db(Aliases::database(alias))
{
    Query::contarIdaAoBanco(QStringLiteral("BEGIN"));
    if (!vigiado(m_db, &QSqlDatabase::transaction)) {
        const QSqlError erro = m_db.lastError();
        if (!connectionLost(m_db, erro))
            throwFailure(m_db, erro);
        // Dropped while idle (a server restart between boxes): nothing was under way, so a new connection will do.
        m_db = {};
        if (!Aliases::reopen(alias))
            throw ConnectionLost(erro.text());
        m_db = Aliases::database(alias);
        Query::contarIdaAoBanco(QStringLiteral("BEGIN"));
        if (!vigiado(m_db, &QSqlDatabase::transaction))
            throwFailure(m_db, m_db.lastError());
    }
    m_aberta = true;
    abertas.insert(m_db.connectionName());
}

Transacao::~Transacao()
{
    if (!m_aberta)
        return;
    encerrar();
    // A connection the server dropped took its work with it: there is nothing to roll back.
    if (connectionLost(m_db))
        return;
    Query::contarIdaAoBanco(QStringLiteral("ROLLBACK"));
    if (!vigiado(m_db, &QSqlDatabase::rollback))
        qCWarning(lcTransacao).noquote() << "rollback failed:" << m_db.lastError().text();
}

void Transacao::commit()
{
    if (!m_aberta)
        return;
    encerrar();
    Query::contarIdaAoBanco(QStringLiteral("COMMIT"));
    if (!vigiado(m_db, &QSqlDatabase::commit)) {
        const QSqlError erro = m_db.lastError();
        if (connectionLost(m_db, erro))
            throw CommitIncerto(erro.text(), QStringLiteral("COMMIT"));
        vigiado(m_db, &QSqlDatabase::rollback);
        throwFailure(m_db, erro);
    }
    const AposCommit gancho = aposCommit.load();
    if (gancho && gancho(m_db))
        throw CommitIncerto(QStringLiteral("connection lost during COMMIT"), QStringLiteral("COMMIT"));
}

void Transacao::definirAposCommit(AposCommit gancho)
{
    aposCommit.store(gancho);
}

void Transacao::encerrar()
{
    m_aberta = false;
    abertas.remove(m_db.connectionName());
}

bool Transacao::emAndamento(const QSqlDatabase &db)
{
    return abertas.contains(db.connectionName());
}

} // namespace korva::db
