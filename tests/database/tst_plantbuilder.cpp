// Creating a plant: scripts split as the engines need, a plant never overwritten unless asked.

#include "CommonRoutines.h"
#include "Connection.h"
#include "Error.h"
#include "PlantBuilder.h"
#include "Query.h"
#include "ScriptRunner.h"
#include "TestPlant.h"

#include <QTest>

using namespace korva;
using namespace korva::db;

class TestPlantBuilder : public QObject
{
    Q_OBJECT
private slots:
    void splitStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("two") << "CREATE TABLE a (x integer);\nCREATE TABLE b (y integer);"
                             << QStringList{"CREATE TABLE a (x integer)", "CREATE TABLE b (y integer)"};
        QTest::newRow("semicolon in text") << "INSERT INTO a VALUES ('x;y');"
                                           << QStringList{"INSERT INTO a VALUES ('x;y')"};
        QTest::newRow("comment only dropped") << "-- nothing; here\n;SELECT 1;" << QStringList{"SELECT 1"};
        QTest::newRow("dollar body")
            << "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;\nSELECT 2;"
            << QStringList{"CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql",
                           "SELECT 2"};
        QTest::newRow("tagged dollar body")
            << "DO $body$ BEGIN PERFORM 1; END $body$;" << QStringList{"DO $body$ BEGIN PERFORM 1; END $body$"};
        QTest::newRow("trigger after a comment")
            << "-- why\nCREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; DELETE FROM c; END;\nSELECT 3;"
            << QStringList{"-- why\nCREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; DELETE FROM c; END",
                           "SELECT 3"};
    }
    void splitStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(db::splitStatements(script), statements);
    }

    void createdTwiceIsRefused_data() { test::addEngineRows(); }
    void createdTwiceIsRefused()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        {
            Query mark(plant->db);
            mark << "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Guardada')";
            mark.exec();
        }
        PlantBuilder again(plant->db);
        QVERIFY_THROWS_EXCEPTION(Error, again.create());
        Query kept(plant->db);
        kept << "SELECT razao_social FROM korva_fis.empresa WHERE codigo_empresa = 1";
        kept.exec();
        QVERIFY(kept.next());
        QCOMPARE(kept.value(0).toString(), QStringLiteral("Guardada"));

        if (Engine(engine) == Engine::Postgres) {
            kept.clear();
            again.create(true); // told to: the old plant is gone
            kept << "SELECT COUNT(*) FROM korva_fis.empresa";
            kept.exec();
            QVERIFY(kept.next());
            QCOMPARE(kept.value(0).toInt(), 0);
        }
    }

    void sequencesStartWhereDeclared_data() { test::addEngineRows(); }
    void sequencesStartWhereDeclared()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        QCOMPARE(ProximoValorSequence(QStringLiteral("korva_pcp.sq_pre_etiqueta")), 100000.0);
        QCOMPARE(ProximoValorSequence(QStringLiteral("korva_pcp.sq_producao_automatica")), 1.0);
    }

    void demoPlantLoads_data() { test::addEngineRows(); }
    void demoPlantLoads()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        Query lines(plant->db);
        lines << "SELECT COUNT(*) FROM korva_pcp.linha_producao";
        lines.exec();
        QVERIFY(lines.next());
        QVERIFY(lines.value(0).toInt() >= 5);
    }
};

QTEST_GUILESS_MAIN(TestPlantBuilder)
#include "tst_plantbuilder.moc"
