#pragma once

#include "Aliases.h"
#include "Query.h"
#include "Transacao.h"

#include <QDeadlineTimer>

#include <memory>
#include <optional>

namespace korva::db {

// A query whose text comes from the plant's data, not from the program (a label layout's data SQL), run in a unit of
// work of its own on the calling thread's connection for the alias:
// - one statement: the text is only ever prepared, never run as a script, and a server prepares one statement
//   (PostgreSQL refuses more; so does Qt's SQLite driver);
// - read-only: a read-only PostgreSQL transaction; on SQLite the connection is query-only meanwhile, which stops the
//   plant's routines from writing too;
// - bounded: `limiteMs` for the statement and its rows (PostgreSQL's statement_timeout for the unit; on SQLite the
//   statement is interrupted past it).
// Rows are read through proxima() while the object lives; encerrar() ends the unit, leaving it rolls it back.
//
//     ConsultaSomenteLeitura dados(textoDoLayout, limite, alias);
//     dados.query().bind("NUMERO_CAIXA", numero);
//     dados.exec();
//     while (dados.proxima()) ... dados.query().value(0)
//     dados.encerrar();
class ConsultaSomenteLeitura
{
public:
    ConsultaSomenteLeitura(const QString &sql, int limiteMs, const QString &alias = DataBase);
    ~ConsultaSomenteLeitura();
    ConsultaSomenteLeitura(const ConsultaSomenteLeitura &) = delete;
    ConsultaSomenteLeitura &operator=(const ConsultaSomenteLeitura &) = delete;

    // The statement, to bind its values and read its rows' values.
    Query &query() { return m_query; }

    // Throws korva::Error when the bound was reached, DatabaseError when the server refused the statement (more
    // than one, or one that writes).
    void exec();
    // The next row; false after the last. Throws as exec() does when reading the rows fails.
    bool proxima();
    void encerrar();

private:
    struct Sqlite;

    [[noreturn]] void falhar(const QSqlError &erro);

    QString m_sql;
    int m_limiteMs;
    Transacao m_transacao;
    Query m_query;
    QDeadlineTimer m_prazo;
    std::unique_ptr<Sqlite> m_sqlite;
};

} // namespace korva::db
