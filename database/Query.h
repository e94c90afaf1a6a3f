#pragma once

#include "Aliases.h"
#include "PlantConfig.h"
#include "PreparedStatements.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace korva::db {

// The module's one way to run a statement: a short-lived query on a named database, filled line by line from
// the program's own constants, with every value a named bind parameter, run and dropped at once.
//
//     Query q;
//     q << "SELECT razao_social AS nome FROM korva_fis.empresa" << "WHERE codigo_empresa = :empresa";
//     q.bind("empresa", 1).exec();
//     if (q.next()) ... q.value("nome")
//
// A statement with bind values runs on a query this thread keeps prepared for its text (PreparedStatements), lent to
// this Query until it ends.
//
// Dates are bound as "yyyy-MM-dd HH:mm:ss.zzz" text, which both engines read into their date-time columns.
// Failures throw korva::DatabaseError carrying the server's raw text; ConnectionLost when the server dropped the
// connection. A thread's own connection dropped between units of work is opened again and the statement run once
// more; inside a Transacao the work so far went with the connection, so the caller must start it over.
class Query
{
public:
    explicit Query(const QString &alias = DataBase);
    explicit Query(const QSqlDatabase &db);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Query &operator<<(const QString &line);
    Query &operator<<(const char *line) { return *this << QString::fromUtf8(line); }
    void clear();
    QString sql() const { return m_lines.join(QLatin1Char('\n')); }

    Query &bind(const QString &name, const QVariant &value);
    // A text from outside the program (a reader's or conveyor's text, an error message) for the column of the
    // same name in `table` ("schema.table"): cut to the column's width in characters, on either engine, so that
    // a longer text cannot fail the statement.
    Query &bindOutsideText(const QString &table, const QString &column, const QVariant &value);
    Query &exec();
    // Runs the statement prepared even without values: a text from outside the program must never run as a script
    // of several statements (ConsultaSomenteLeitura).
    Query &semprePreparada()
    {
        m_semprePreparada = true;
        return *this;
    }

    bool next();
    // What went wrong last, as the driver tells it; next() gives false alike for the end and for a failed fetch.
    QSqlError lastError() const { return m_query.lastError(); }
    QVariant value(const QString &column) const;
    QVariant value(int index) const;
    bool isNull(const QString &column) const;
    QDateTime dateTime(const QString &column) const;
    QSqlRecord record() const;
    int rowsAffected() const;

    Engine engine() const;
    QSqlDatabase database() const { return m_db; }

    // Value as it travels to either engine.
    static QVariant toParameter(const QVariant &value);
    // A date-time column as either engine returns it.
    static QDateTime toDateTime(const QVariant &value);
    // The first `width` characters of text (a character outside the basic plane counts one and is never split).
    static QString cutToWidth(const QString &text, int width);

    // Round trips to the database this process has made, every thread together: statements run here and the
    // begin, commit and rollback of a Transacao. The load runner and the benchmarks count a box's statements with
    // it; one relaxed increment each.
    static quint64 idasAoBanco();

    // Sees every round trip as it is counted, on the thread that makes it: the statement's text and its values as
    // bound ("BEGIN", "COMMIT" and "ROLLBACK" for a Transacao). The benchmark that replays a box's statements through
    // the engines' own interfaces records them with it; none by default, and then it costs one relaxed load.
    using Observador = void (*)(const QString &texto, const QList<QPair<QString, QVariant>> &valores);
    static void definirObservador(Observador observador);
    static void contarIdaAoBanco(const QString &texto, const QList<QPair<QString, QVariant>> &valores = {});

private:
    void use(const QSqlDatabase &db);
    bool run(const QString &statement);
    bool prepare(const QString &statement);
    void giveBackKept();
    bool reconnect();

    QString m_alias;
    QSqlDatabase m_db;
    QSqlQuery m_query;
    PreparedStatements::Lease m_lease;
    QStringList m_lines;
    QList<QPair<QString, QVariant>> m_bindings;
    bool m_semprePreparada = false;
    // The result's columns, read once a result: the driver makes a whole record each time it is asked for one.
    mutable QSqlRecord m_colunas;
    mutable bool m_colunasLidas = false;
};

// One-row, one-column questions ("SELECT ... FROM dual"): the first column of the first row, or an invalid
// QVariant when no row came back.
QVariant scalar(
    const QString &sql, const QList<QPair<QString, QVariant>> &bindings = {}, const QString &alias = DataBase);

} // namespace korva::db
