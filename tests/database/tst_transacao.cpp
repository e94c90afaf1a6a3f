// A unit of work on the thread's connection: kept by commit, gone when left by an exception, on both engines.

#include "Error.h"
#include "Query.h"
#include "TestPlant.h"
#include "Transacao.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QTest>
#include <QThread>

#include <memory>

using namespace korva;

namespace {

void inserir(int id)
{
    db::Query q;
    q << "INSERT INTO korva_pcp.balanca (id_balanca, nome_modelo_balanca, rotina) VALUES (:id, 'T', 'G')";
    q.bind(QStringLiteral("id"), id).exec();
}

QList<int> gravadas()
{
    db::Query q;
    q << "SELECT id_balanca FROM korva_pcp.balanca ORDER BY id_balanca";
    q.exec();
    QList<int> ids;
    while (q.next())
        ids << q.value(QStringLiteral("id_balanca")).toInt();
    return ids;
}

} // namespace

class TstTransacao : public QObject
{
    Q_OBJECT

private slots:
    void confirmadaOuDesfeita_data() { test::addEngineRows(); }
    void confirmadaOuDesfeita()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();

        {
            db::Transacao transacao;
            inserir(1);
            transacao.commit();
        }
        // Left by a failure halfway: the first insert goes with it.
        try {
            db::Transacao transacao;
            inserir(2);
            inserir(1);
            transacao.commit();
            QFAIL("a repeated key must fail");
        } catch (const DatabaseError &) { }
        // Left without commit.
        {
            db::Transacao transacao;
            inserir(3);
        }
        QCOMPARE(gravadas(), QList<int> { 1 });
    }

    // The server drops a connection (a restart ends every session): the next statement outside a unit of work
    // opens it again (the bound one in place, a thread's own anew) and runs; inside a unit of work the loss is
    // reported as such and nothing of the work is kept.
    void conexaoPerdida()
    {
        if (!test::postgresAvailable())
            QSKIP("the PostgreSQL test server does not answer");
        auto plant = test::createPlant(db::Engine::Postgres);
        QVERIFY(plant);
        plant->bindDataBase();
        const QString pid = QStringLiteral("SELECT pg_backend_pid() AS pid FROM dual");
        QSqlDatabase outra = QSqlDatabase::cloneDatabase(plant->db, QStringLiteral("derrubar"));
        const auto fechar = qScopeGuard([&] {
            outra.close();
            outra = {};
            QSqlDatabase::removeDatabase(QStringLiteral("derrubar"));
        });
        QVERIFY(outra.open());
        const auto derrubar = [&](const QVariant &sessao) {
            test::scalarOn(outra, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sessao.toInt()));
        };

        const QVariant primeira = db::scalar(pid);
        derrubar(primeira);
        const QVariant segunda = db::scalar(pid);
        QVERIFY(segunda.isValid());
        QVERIFY(segunda != primeira);

        try {
            db::Transacao transacao;
            inserir(1);
            derrubar(segunda);
            inserir(2);
            QFAIL("a statement on a dropped connection inside a unit of work must fail");
        } catch (const ConnectionLost &) { }
        QCOMPARE(gravadas(), QList<int> {});

        // A reading thread's own connection.
        QSemaphore lida, derrubada;
        QVariant daThread, depois;
        QString falha;
        std::unique_ptr<QThread> thread(QThread::create([&] {
            try {
                daThread = db::scalar(pid);
                lida.release();
                derrubada.acquire();
                depois = db::scalar(pid);
            } catch (const std::exception &e) {
                falha = messageOf(e);
                lida.release();
            }
        }));
        thread->start();
        lida.acquire();
        QVERIFY(daThread.isValid());
        derrubar(daThread);
        derrubada.release();
        QVERIFY(thread->wait(20000));
        QCOMPARE(falha, QString());
        QVERIFY(depois.isValid());
        QVERIFY(depois != daThread);
    }
};

QTEST_GUILESS_MAIN(TstTransacao)
#include "tst_transacao.moc"
