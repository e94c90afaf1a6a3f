// A unit of work on the thread's connection: kept by commit, gone when left by an exception, on both engines.

#include "Error.h"
#include "Query.h"
#include "TestPlant.h"
#include "Transacao.h"

#include <QTest>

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
};

QTEST_GUILESS_MAIN(TstTransacao)
#include "tst_transacao.moc"
