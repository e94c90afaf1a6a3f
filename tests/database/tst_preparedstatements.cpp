// Statements kept prepared per thread and connection: never shared by two live queries, run again with other values,
// gone with their connection or thread, finished when given back, and prepared again after a schema change.

#include "Aliases.h"
#include "Connection.h"
#include "Error.h"
#include "PreparedStatements.h"
#include "Query.h"
#include "TestPlant.h"

#include <QRegularExpression>
#include <QTest>
#include <QThread>

using namespace korva;
using namespace korva::db;

namespace {

const QString porId
    = QStringLiteral("SELECT id_balanca, nome_modelo_balanca FROM korva_pcp.balanca WHERE id_balanca = :id");

void inserir(const QSqlDatabase &db, int id, const QString &nome)
{
    Query q(db);
    q << "INSERT INTO korva_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (:id, :nome, 'G')";
    q.bind(QStringLiteral("id"), id).bind(QStringLiteral("nome"), nome).exec();
}

QString nomeDe(const QSqlDatabase &db, int id)
{
    Query q(db);
    q << porId;
    q.bind(QStringLiteral("id"), id).exec();
    return q.next() ? q.value(QStringLiteral("nome_modelo_balanca")).toString() : QString();
}

int contar(const QSqlDatabase &db)
{
    return test::scalarOn(db, QStringLiteral("SELECT COUNT(*) FROM korva_pcp.balanca")).toInt();
}

// Prepared statements the PostgreSQL session holds.
int preparadasNoServidor(const QSqlDatabase &db)
{
    return test::scalarOn(db, QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements")).toInt();
}

// The server's prepared statements by name: a statement prepared again gets a new one.
QString nomesNoServidor(const QSqlDatabase &db)
{
    return test::scalarOn(db, QStringLiteral("SELECT string_agg(name, ',' ORDER BY name) FROM pg_prepared_statements"))
        .toString();
}

} // namespace

class TstPreparedStatements : public QObject
{
    Q_OBJECT

private slots:
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral("still in use|Unable to free statement"))); }

    void reusedWithOtherValues_data() { test::addEngineRows(); }
    void reusedWithOtherValues()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        for (int id = 1; id <= 3; ++id)
            inserir(plant->db, id, QStringLiteral("B%1").arg(id));
        const int guardadas = PreparedStatements::kept(plant->connectionName);
        const int noServidor = plant->engine() == Engine::Postgres ? preparadasNoServidor(plant->db) : 0;
        for (int id : { 2, 1, 3, 7 })
            QCOMPARE(nomeDe(plant->db, id), id == 7 ? QString() : QStringLiteral("B%1").arg(id));
        // One more kept query, on the server too: prepared once, run four times.
        QCOMPARE(PreparedStatements::kept(plant->connectionName), guardadas + 1);
        if (plant->engine() == Engine::Postgres)
            QCOMPARE(preparadasNoServidor(plant->db), noServidor + 1);

        // A value bound before is not carried into a run that leaves it out.
        const QString dois = QStringLiteral("SELECT CAST(:a AS integer) AS a, CAST(:b AS integer) AS b FROM dual");
        {
            Query q(plant->db);
            q << dois;
            q.bind(QStringLiteral("a"), 1).bind(QStringLiteral("b"), 2).exec();
            QVERIFY(q.next());
            QCOMPARE(q.value(QStringLiteral("b")).toInt(), 2);
            // The same Query once more, cleared and given one value only.
            q.clear();
            q << dois;
            q.bind(QStringLiteral("a"), 3).exec();
            QVERIFY(q.next());
            QCOMPARE(q.value(QStringLiteral("a")).toInt(), 3);
            QVERIFY(q.isNull(QStringLiteral("b")));
        }
        Query q(plant->db);
        q << dois;
        q.bind(QStringLiteral("a"), 4).exec();
        QVERIFY(q.next());
        QVERIFY(q.isNull(QStringLiteral("b")));

        // A placeholder named twice, run again.
        for (int vez = 1; vez <= 3; ++vez) {
            Query dobro(plant->db);
            dobro << "SELECT CAST(:a AS integer) + CAST(:a AS integer) AS s FROM dual";
            dobro.bind(QStringLiteral("a"), vez).exec();
            QVERIFY(dobro.next());
            QCOMPARE(dobro.value(0).toInt(), 2 * vez);
        }
    }

    // Savepoints and session settings between two runs of a kept statement leave it kept: on PostgreSQL it is not
    // prepared again (a box's savepoint once made every statement of the next box three round trips).
    void transactionControlKeepsStatements_data() { test::addEngineRows(); }
    void transactionControlKeepsStatements()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        inserir(plant->db, 1, QStringLiteral("B1"));
        QCOMPARE(nomeDe(plant->db, 1), QStringLiteral("B1"));
        const int guardadas = PreparedStatements::kept(plant->connectionName);
        const bool postgres = plant->engine() == Engine::Postgres;
        const QString noServidor = postgres ? nomesNoServidor(plant->db) : QString();
        QStringList controle { QStringLiteral("SAVEPOINT tentativa"), QStringLiteral("ROLLBACK TO SAVEPOINT tentativa"),
            QStringLiteral("RELEASE SAVEPOINT tentativa") };
        if (postgres)
            controle << QStringLiteral("SET LOCAL statement_timeout = 5000")
                     << QStringLiteral("RESET statement_timeout");
        QVERIFY(plant->db.transaction());
        for (const QString &sql : std::as_const(controle)) {
            Query q(plant->db);
            q << sql;
            q.exec();
            QCOMPARE(nomeDe(plant->db, 1), QStringLiteral("B1"));
        }
        QVERIFY(plant->db.commit());
        QCOMPARE(PreparedStatements::kept(plant->connectionName), guardadas);
        if (postgres)
            QCOMPARE(nomesNoServidor(plant->db), noServidor);
    }

    // Two live queries of one text, as in nested loops, each with its own statement and rows.
    void nestedSameText_data() { test::addEngineRows(); }
    void nestedSameText()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        for (int id = 1; id <= 3; ++id)
            inserir(plant->db, id, QStringLiteral("B%1").arg(id));
        QCOMPARE(nomeDe(plant->db, 1), QStringLiteral("B1")); // kept now

        Query fora(plant->db);
        fora << porId;
        fora.bind(QStringLiteral("id"), 1).exec();
        QVERIFY(fora.next());
        {
            Query dentro(plant->db);
            dentro << porId;
            dentro.bind(QStringLiteral("id"), 2).exec();
            QVERIFY(dentro.next());
            QCOMPARE(dentro.value(QStringLiteral("nome_modelo_balanca")).toString(), QStringLiteral("B2"));
            QCOMPARE(nomeDe(plant->db, 3), QStringLiteral("B3"));
        }
        QCOMPARE(fora.value(QStringLiteral("nome_modelo_balanca")).toString(), QStringLiteral("B1"));
        // PostgreSQL's driver reads rows one at a time and drops the rest of a result when another statement runs.
        if (plant->engine() == Engine::Sqlite)
            QVERIFY(!fora.next());
    }

    // Given back finished: a SQLite statement left stepping would keep its connection's read snapshot (missing what
    // others commit) and hold back the checkpoint of other connections' commits.
    void givenBackFinished()
    {
        auto plant = test::createPlant(Engine::Sqlite);
        QVERIFY(plant);
        for (int id = 1; id <= 3; ++id)
            inserir(plant->db, id, QStringLiteral("B%1").arg(id));
        {
            Query q(plant->db);
            q << "SELECT id_balanca FROM korva_pcp.balanca WHERE id_balanca > :id ORDER BY id_balanca";
            q.bind(QStringLiteral("id"), 0).exec();
            QVERIFY(q.next()); // the other rows are left unread
        }

        const QString outra = QStringLiteral("prepared-outra");
        {
            QSqlDatabase b = openPlant(plant->config, outra);
            QVERIFY(b.transaction());
            inserir(b, 4, QStringLiteral("B4"));
            QVERIFY(b.commit());
            Query checkpoint(b);
            checkpoint << "PRAGMA korva_pcp.wal_checkpoint(TRUNCATE)";
            checkpoint.exec();
            QVERIFY(checkpoint.next());
            QCOMPARE(checkpoint.value(0).toInt(), 0); // not busy: no reader holds it back
        }
        closePlant(outra);
        QCOMPARE(contar(plant->db), 4);
    }

    // Dropped with the connection, so that a query never outlives it, and not kept when lent at the time; a connection
    // opened anew under the same name prepares its own.
    void droppedWithConnection_data() { test::addEngineRows(); }
    void droppedWithConnection()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        inserir(plant->db, 1, QStringLiteral("B1"));
        const QString nome = QStringLiteral("prepared-fechada");
        for (int vez = 0; vez < 2; ++vez) {
            QSqlDatabase db = openPlant(plant->config, nome);
            QCOMPARE(nomeDe(db, 1), QStringLiteral("B1"));
            QCOMPARE(PreparedStatements::kept(nome), 1);
            {
                Query lent(db);
                lent << porId;
                lent.bind(QStringLiteral("id"), 1).exec();
                PreparedStatements::forget(nome);
                QCOMPARE(PreparedStatements::kept(nome), 0);
            }
            QCOMPARE(PreparedStatements::kept(nome), 0);
            QCOMPARE(nomeDe(db, 1), QStringLiteral("B1"));
            QCOMPARE(PreparedStatements::kept(nome), 1);
            db = QSqlDatabase();
            closePlant(nome);
            QCOMPARE(PreparedStatements::kept(nome), 0);
        }
    }

    // A table changed between two runs of a kept statement that reads all its columns: PostgreSQL refuses a kept plan
    // whose result changed, so it is prepared again.
    void schemaChange_data() { test::addEngineRows(); }
    void schemaChange()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        inserir(plant->db, 1, QStringLiteral("B1"));
        const QString todas = QStringLiteral("SELECT * FROM korva_pcp.balanca WHERE id_balanca = :id");
        const auto colunas = [&] {
            Query q(plant->db);
            q << todas;
            q.bind(QStringLiteral("id"), 1).exec();
            return q.next() ? q.record().count() : -1;
        };
        const int antes = colunas();
        QVERIFY(antes > 0);
        test::scalarOn(plant->db, QStringLiteral("ALTER TABLE korva_pcp.balanca ADD COLUMN extra integer"));
        QCOMPARE(colunas(), antes + 1);

        // Changed out of this module's sight: by another connection (a migration tool) on PostgreSQL; on SQLite, whose
        // Qt driver reads past the row of any statement whose columns another connection changed, kept or not, by a
        // statement of the same connection that did not go through Query.
        const QString outra = QStringLiteral("prepared-ddl");
        const auto alterar = [&](const QString &ddl) {
            if (plant->engine() == Engine::Sqlite) {
                QSqlQuery alter(plant->db);
                return alter.exec(ddl);
            }
            bool ok = false;
            {
                QSqlDatabase b = openPlant(plant->config, outra);
                QSqlQuery alter(b);
                ok = alter.exec(ddl);
            }
            closePlant(outra);
            return ok;
        };
        QVERIFY(alterar(QStringLiteral("ALTER TABLE korva_pcp.balanca ADD COLUMN outra integer")));
        QCOMPARE(colunas(), antes + 2);

        // A kept plan with its columns named: PostgreSQL refuses it once when a column changes type elsewhere, and
        // every kept plan is prepared anew after that.
        const QString nomeada = QStringLiteral("SELECT extra FROM korva_pcp.balanca WHERE id_balanca = :id");
        const auto extra = [&] {
            Query q(plant->db);
            q << nomeada;
            q.bind(QStringLiteral("id"), 1).exec();
            return q.next() ? q.value(0) : QVariant();
        };
        QVERIFY(extra().isNull());
        if (plant->engine() == Engine::Postgres) {
            QVERIFY(alterar(QStringLiteral("ALTER TABLE korva_pcp.balanca ALTER COLUMN extra TYPE bigint")));
            QVERIFY_THROWS_EXCEPTION(DatabaseError, extra());
        }
        QVERIFY(extra().isNull());
    }

    // A thread's kept statements go with it, before the connections it opened for the aliases close: no query
    // outlives its connection (no warning, no crash).
    void threadEnds_data() { test::addEngineRows(); }
    void threadEnds()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        inserir(plant->db, 1, QStringLiteral("B1"));
        QString lido;
        int guardadas = 0;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            Query q;
            q << porId;
            q.bind(QStringLiteral("id"), 1).exec();
            lido = q.next() ? q.value(QStringLiteral("nome_modelo_balanca")).toString() : QString();
            q.clear();
            const QString conexao = q.database().connectionName();
            const int antes = PreparedStatements::kept(conexao);
            {
                Query outra;
                outra << porId;
                outra.bind(QStringLiteral("id"), 2).exec();
            }
            guardadas = PreparedStatements::kept(conexao) - antes;
        }));
        thread->start();
        QVERIFY(thread->wait(60000));
        QCOMPARE(lido, QStringLiteral("B1"));
        QCOMPARE(guardadas, 1);
    }
};

QTEST_GUILESS_MAIN(TstPreparedStatements)
#include "tst_preparedstatements.moc"
