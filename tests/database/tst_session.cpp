// The session set-up's secrets: the role password never reaches a statement's text or an error's text (which the
// error window shows, copies to the clipboard and logs), whatever the server answers. And the bounds of a
// session's waits: a statement or lock wait over its bound is a refused statement, the session goes on; a server
// that never answers is a lost connection once the station's own bound is over.

#include "Aliases.h"
#include "Connection.h"
#include "Dialect.h"
#include "Error.h"
#include "Query.h"
#include "ReleRede.h"
#include "Session.h"
#include "StationSettings.h"
#include "TestPlant.h"
#include "Timeouts.h"
#include "Transacao.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <libpq-fe.h>

using namespace korva;
using namespace korva::db;

namespace {
const QString senha = QStringLiteral("s3nh'a \"secreta\"");

void ajustarPrazos(const QList<QPair<QString, int>> &prazos)
{
    const auto ajustes = stationSettings();
    for (const auto &[chave, valor] : prazos)
        ajustes->setValue(QStringLiteral("timeouts/") + chave, valor);
}

// The value libpq connected db with for the option `name`.
QString opcaoConexao(const QSqlDatabase &db, const char *name)
{
    PGconn *conexao = *static_cast<PGconn *const *>(db.driver()->handle().constData());
    QString valor;
    PQconninfoOption *opcoes = PQconninfo(conexao);
    for (PQconninfoOption *opcao = opcoes; opcao && opcao->keyword; ++opcao)
        if (qstrcmp(opcao->keyword, name) == 0)
            valor = QString::fromUtf8(opcao->val);
    PQconninfoFree(opcoes);
    return valor;
}
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void rolePasswordStaysOutOfErrors_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("statement");
        QTest::newRow("sqlite, refused") << int(Engine::Sqlite) << "SELECT papel_inexistente(:senha) FROM dual";
        if (test::postgresAvailable()) {
            QTest::newRow("postgresql, refused") << int(Engine::Postgres) << "SELECT papel_inexistente(:senha)";
            // PostgreSQL quotes the value it could not read.
            QTest::newRow("postgresql, value quoted back") << int(Engine::Postgres) << "SELECT CAST(:senha AS integer)";
        }
    }
    void rolePasswordStaysOutOfErrors()
    {
        QFETCH(int, engine);
        QFETCH(QString, statement);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        try {
            enableRole(plant->db, statement, senha);
            QFAIL("the role statement must fail");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível habilitar o papel da aplicação no banco de dados."));
            QVERIFY(!e.detail().contains(QStringLiteral("s3nh")));
            QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("s3nh")));
        }
    }

    // A name refused as an identifier is not repeated: it may be anything, a secret included.
    void refusedIdentifierIsNotRepeated()
    {
        for (const QString &name : { senha, QString(), QString(129, u'a') }) {
            try {
                Dialect::quotedIdentifier(name);
                QFAIL("the name must be refused");
            } catch (const Error &e) {
                QCOMPARE(e.message(), QStringLiteral("Nome de campo inválido."));
                QCOMPARE(e.detail(), QString());
            }
        }
        QCOMPARE(Dialect::quotedIdentifier(QStringLiteral("codigo_produto")), QStringLiteral("\"codigo_produto\""));
    }

    // The station's settings reach every PostgreSQL connection (keepalives, user timeout) and session.
    void waitsBoundFromSettings()
    {
        if (!test::postgresAvailable())
            QSKIP("no PostgreSQL server");
        ajustarPrazos({ { QStringLiteral("statementMs"), 4321 }, { QStringLiteral("lockMs"), 1234 },
            { QStringLiteral("idleInTransactionMs"), 5678 }, { QStringLiteral("keepaliveIdleS"), 7 },
            { QStringLiteral("userTimeoutMs"), 9000 }, { QStringLiteral("labelWaitMs"), 0 } });
        auto plant = test::createPlant(Engine::Postgres);
        QVERIFY(plant);
        QCOMPARE(Timeouts::current().labelWaitMs, Timeouts().labelWaitMs);
        QCOMPARE(opcaoConexao(plant->db, "keepalives"), QStringLiteral("1"));
        QCOMPARE(opcaoConexao(plant->db, "keepalives_idle"), QStringLiteral("7"));
        QCOMPARE(opcaoConexao(plant->db, "tcp_user_timeout"), QStringLiteral("9000"));
        // The host's session, which the module borrows, keeps the host's settings.
        setUpSession(plant->db, 1, QString());
        QCOMPARE(test::scalarOn(plant->db, QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("0"));
        QCOMPARE(test::scalarOn(plant->db, QStringLiteral("SHOW idle_in_transaction_session_timeout")).toString(),
            QStringLiteral("0"));
        boundSessionWaits(plant->db, Timeouts::current());
        QCOMPARE(
            test::scalarOn(plant->db, QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("4321ms"));
        QCOMPARE(test::scalarOn(plant->db, QStringLiteral("SHOW lock_timeout")).toString(), QStringLiteral("1234ms"));
        QCOMPARE(test::scalarOn(plant->db, QStringLiteral("SHOW idle_in_transaction_session_timeout")).toString(),
            QStringLiteral("5678ms"));
    }

    // A statement cut by its bound is refused, as any refused statement: the connection is not taken for lost, and
    // the same session runs the next statement.
    void waitOverItsBoundIsRefused_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("tableLocked");
        QTest::newRow("statement timeout") << "SELECT pg_sleep(20) AS dormiu" << false;
        QTest::newRow("lock timeout") << "SELECT COUNT(*) AS n FROM korva.korva_session" << true;
    }
    void waitOverItsBoundIsRefused()
    {
        QFETCH(QString, statement);
        QFETCH(bool, tableLocked);
        if (!test::postgresAvailable())
            QSKIP("no PostgreSQL server");
        ajustarPrazos({ { QStringLiteral("statementMs"), tableLocked ? 20000 : 200 },
            { QStringLiteral("lockMs"), tableLocked ? 200 : 20000 } });
        auto plant = test::createPlant(Engine::Postgres);
        QVERIFY(plant);
        setUpSession(plant->db, 1, QString());
        boundSessionWaits(plant->db, Timeouts::current());
        QSqlDatabase outra = openPlant(plant->config, QStringLiteral("outra"));
        {
            QSqlQuery trava(outra);
            if (tableLocked) {
                QVERIFY(outra.transaction());
                QVERIFY(trava.exec(QStringLiteral("LOCK TABLE korva.korva_session IN ACCESS EXCLUSIVE MODE")));
            }
            try {
                Query query(plant->db);
                query << statement;
                query.exec();
                QFAIL("the statement must be cut");
            } catch (const ConnectionLost &e) {
                QFAIL(qPrintable(QStringLiteral("taken for a lost connection: ") + e.message()));
            } catch (const DatabaseError &e) {
                QVERIFY2(!connectionLost(plant->db, QSqlError()), qPrintable(e.message()));
            }
            if (tableLocked)
                QVERIFY(outra.rollback());
        }
        outra = QSqlDatabase();
        closePlant(QStringLiteral("outra"));
        QCOMPARE(test::scalarOn(plant->db, QStringLiteral("SELECT 1")).toInt(), 1);
    }

    // Connections ask for the primary of a host list: a station's for one that takes writes, a read-only one (the
    // plant's page) for the primary all the same, though its own session is read-only.
    void connectionsAskForThePrimary()
    {
        if (!test::postgresAvailable())
            QSKIP("no PostgreSQL server");
        auto plant = test::createPlant(Engine::Postgres);
        QVERIFY(plant);
        QCOMPARE(opcaoConexao(plant->db, "target_session_attrs"), QStringLiteral("read-write"));
        {
            QSqlDatabase leitura = openPlantReadOnly(plant->config, QStringLiteral("leitura"));
            QCOMPARE(opcaoConexao(leitura, "target_session_attrs"), QStringLiteral("primary"));
            QCOMPARE(test::scalarOn(leitura, QStringLiteral("SHOW default_transaction_read_only")).toString(),
                QStringLiteral("on"));
        }
        closePlant(QStringLiteral("leitura"));
    }

    // A server that takes a statement and never answers (a hung server, a link that holds the connection): past the
    // station's own bound the wait ends as a lost connection, a COMMIT's as one whose outcome is unknown.
    void serverThatNeverAnswersIsALostConnection_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::newRow("statement") << false;
        QTest::newRow("commit") << true;
    }
    void serverThatNeverAnswersIsALostConnection()
    {
        QFETCH(bool, commit);
        if (!test::postgresAvailable())
            QSKIP("no PostgreSQL server");
        ajustarPrazos({ { QStringLiteral("statementMs"), 200 } });
        auto plant = test::createPlant(Engine::Postgres);
        QVERIFY(plant);
        QThread threadRede;
        threadRede.start();
        auto *rede = new sim::ReleRede(plant->config.host, quint16(plant->config.port));
        rede->moveToThread(&threadRede);
        const auto naRede = [rede](auto acao) { QMetaObject::invokeMethod(rede, acao, Qt::BlockingQueuedConnection); };
        naRede([rede] { rede->ouvir(); });
        QVERIFY(rede->porta() != 0);
        PlantConfig pelaRede = plant->config;
        pelaRede.host = QStringLiteral("127.0.0.1");
        pelaRede.port = rede->porta();
        {
            QSqlDatabase db = openPlant(pelaRede, QStringLiteral("pela-rede"));
            boundSessionWaits(db, Timeouts::current());
            Aliases::adopt(QStringLiteral("PelaRede"), db);
            std::optional<Transacao> transacao;
            if (commit) {
                transacao.emplace(QStringLiteral("PelaRede"));
                (Query(db) << "SELECT 1 AS um").exec();
            }
            naRede([rede] { rede->silencio(); });
            try {
                if (commit)
                    transacao->commit();
                else
                    (Query(db) << "SELECT 1 AS um").exec();
                QFAIL("the wait must end");
            } catch (const CommitIncerto &) {
                QVERIFY(commit);
            } catch (const ConnectionLost &e) {
                QVERIFY2(!commit, qPrintable(e.message()));
            }
            QVERIFY(connectionLost(db));
            transacao.reset();
            Aliases::release(QStringLiteral("PelaRede"));
        }
        closePlant(QStringLiteral("pela-rede"));
        naRede([rede] { delete rede; });
        threadRede.quit();
        threadRede.wait();
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
