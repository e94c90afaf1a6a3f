#pragma once

#include "Aliases.h"

#include <QSqlDatabase>

namespace korva::db {

// One unit of work on the calling thread's connection for an alias: begun when made, kept only by commit(), and
// rolled back when left any other way (an exception, an early return). Statements inside it run through Query on
// the same alias, which names the same connection.
//
//     Transacao transacao;
//     ... statements ...
//     transacao.commit();
class Transacao
{
public:
    explicit Transacao(const QString &alias = DataBase);
    ~Transacao();
    Transacao(const Transacao &) = delete;
    Transacao &operator=(const Transacao &) = delete;

    // Throws DatabaseError when the server refuses; the work is then rolled back. CommitIncerto when the
    // connection was lost during the COMMIT: the server may or may not have kept the work.
    void commit();

    // Called on the committing thread after each COMMIT the server accepted; when it gives true, the commit is
    // reported as lost, as when the connection drops before the server's answer arrives. For tests; none by default.
    using AposCommit = bool (*)(const QSqlDatabase &db);
    static void definirAposCommit(AposCommit gancho);

    // True while a unit of work is open on db on the calling thread.
    static bool emAndamento(const QSqlDatabase &db);

private:
    void encerrar();

    QSqlDatabase m_db;
    bool m_aberta = false;
};

} // namespace korva::db
