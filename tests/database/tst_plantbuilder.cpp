// Creating a plant: scripts split as the engines need, a plant never overwritten unless asked.

#include "CommonRoutines.h"
#include "Connection.h"
#include "Error.h"
#include "PlantBuilder.h"
#include "Query.h"
#include "ScriptRunner.h"
#include "TestPlant.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace korva;
using namespace korva::db;

// Each test follows Qt Test's data-driven pattern: a _data slot fills a table of rows and the
// matching slot runs once per row, reading the columns with QFETCH. Rows from test::addEngineRows
// run a test once per available engine, and each row calls createPlant itself.
class TestPlantBuilder : public QObject
{
    Q_OBJECT
private slots:
    // A semicolon ends a statement only outside quoted text, outside dollar-quoted bodies (plain
    // $$ or tagged like $body$) and outside a trigger's BEGIN...END block. Each returned statement
    // is trimmed and loses its final semicolon.
    void splitStatements_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        // Worked: the ";\n" between the two statements gives two items, with no trailing semicolon
        // on the first and no leading newline on the second.
        QTest::newRow("two") << "CREATE TABLE a (x integer);\nCREATE TABLE b (y integer);"
                             << QStringList { "CREATE TABLE a (x integer)", "CREATE TABLE b (y integer)" };
        QTest::newRow("semicolon in text")
            << "INSERT INTO a VALUES ('x;y');" << QStringList { "INSERT INTO a VALUES ('x;y')" };
        // The first semicolon lies inside the line comment and does not split. The piece up to the
        // second semicolon holds only a comment and is dropped, leaving just "SELECT 1".
        QTest::newRow("comment only dropped") << "-- nothing; here\n;SELECT 1;" << QStringList { "SELECT 1" };
        QTest::newRow("dollar body")
            << "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql;\nSELECT 2;"
            << QStringList { "CREATE FUNCTION f() RETURNS int AS $$ BEGIN RETURN 1; END; $$ LANGUAGE plpgsql",
                   "SELECT 2" };
        QTest::newRow("tagged dollar body")
            << "DO $body$ BEGIN PERFORM 1; END $body$;" << QStringList { "DO $body$ BEGIN PERFORM 1; END $body$" };
        // The semicolons after "b" and "c" sit inside BEGIN...END and do not split. The leading
        // comment and its newline stay part of the trigger statement rather than being dropped.
        QTest::newRow("trigger after a comment")
            << "-- why\nCREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; DELETE FROM c; END;\nSELECT 3;"
            << QStringList { "-- why\nCREATE TRIGGER t AFTER DELETE ON a BEGIN DELETE FROM b; DELETE FROM c; END",
                   "SELECT 3" };
    }
    void splitStatements()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        // The whole list is compared, so an extra empty statement or a leftover semicolon fails
        // the row.
        QCOMPARE(db::splitStatements(script), statements);
    }

    void createdTwiceIsRefused_data() { test::addEngineRows(); }
    // A row written into the fresh plant serves as a marker. A second create without the force
    // flag must throw Error, and reading the marker afterwards proves nothing was dropped before
    // the refusal.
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

        // Only on PostgreSQL is a forced recreate also checked. create(true) replaces the existing
        // plant, so the marker row is gone and the company count reads 0.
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
    // Each sequence's first value must be the start it was declared with: 100000 for the pre-label
    // sequence and 1 for the automatic-production one.
    void sequencesStartWhereDeclared()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        // ProximoValorSequence takes no connection argument, so bindDataBase is called before it.
        plant->bindDataBase();
        QCOMPARE(ProximoValorSequence(QStringLiteral("korva_pcp.sq_pre_etiqueta")), 100000.0);
        QCOMPARE(ProximoValorSequence(QStringLiteral("korva_pcp.sq_producao_automatica")), 1.0);
    }

    // A plant made before the GS1 columns and before versions were kept (the columns dropped, no version table)
    // gains them, keeps its rows and is at the program's version; a second upgrade has nothing to do.
    void olderPlantUpgrades_data() { test::addEngineRows(); }
    void olderPlantUpgrades()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        PlantBuilder builder(plant->db);
        // A freshly created plant already reports the program's version. upgrade then returns 0,
        // meaning there was nothing to apply. After a real upgrade it returns the version reached.
        QCOMPARE(builder.version(), PlantBuilder::currentVersion());
        QCOMPARE(builder.upgrade(), 0);
        runScript(plant->db,
            QStringLiteral("ALTER TABLE korva_ven.produto DROP COLUMN gtin;"
                           " ALTER TABLE korva_pcp.parametros DROP COLUMN prefixo_gs1;"
                           " ALTER TABLE korva_pcp.parametros DROP COLUMN digito_extensao_sscc;"
                           " DROP TABLE korva.versao_planta;"));
        // With the version table gone, the builder reports version 0, so the next upgrade runs
        // every step from the start.
        QCOMPARE(builder.version(), 0);
        QStringList passos;
        // The callback receives one text per step, and the test collects them only to count the
        // steps.
        builder.setProgress([&](const QString &passo) { passos << passo; });
        QCOMPARE(builder.upgrade(), PlantBuilder::currentVersion());
        // Each schema step, then the routines replayed.
        QCOMPARE(passos.size(), PlantBuilder::currentVersion() + 1);
        QCOMPARE(builder.version(), PlantBuilder::currentVersion());
        // Demo product 1001 survives the upgrade, with the restored gtin column null.
        QCOMPARE(
            test::scalarOn(plant->db,
                QStringLiteral("SELECT COUNT(*) FROM korva_ven.produto WHERE gtin IS NULL AND codigo_produto = '1001'"))
                .toInt(),
            1);
        // Writing into both restored columns shows that they exist again and accept values.
        runScript(plant->db,
            QStringLiteral("UPDATE korva_ven.produto SET gtin = '7891200010035' WHERE sequencial_produto = 3;"
                           " UPDATE korva_pcp.parametros SET prefixo_gs1 = '78912' WHERE codigo_empresa = 1;"));
        // COALESCE turns a null extension digit into 0, so the check accepts either null or a zero
        // default.
        QCOMPARE(test::scalarOn(plant->db,
                     QStringLiteral("SELECT COALESCE(digito_extensao_sscc, 0) FROM korva_pcp.parametros"
                                    " WHERE codigo_empresa = 1"))
                     .toInt(),
            0);
        QCOMPARE(builder.upgrade(), 0);

        // A plant newer than the program is left alone.
        runScript(plant->db, QStringLiteral("UPDATE korva.versao_planta SET versao = 99"));
        // A stored version of 99 is above currentVersion(), and upgrade throws Error.
        QVERIFY_THROWS_EXCEPTION(Error, builder.upgrade());
    }

    void demoPlantLoads_data() { test::addEngineRows(); }
    void demoPlantLoads()
    {
        QFETCH(int, engine);
        // With the second argument true, the plant is created with its demo rows, as in the other
        // tests that rely on demo products.
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        Query lines(plant->db);
        lines << "SELECT COUNT(*) FROM korva_pcp.linha_producao";
        lines.exec();
        QVERIFY(lines.next());
        QVERIFY(lines.value(0).toInt() >= 5);
    }

    // Every box the documentation feeds the demo reads the product of its pre-label: the grid (the pre-label's
    // product) and the label (the read product) tell of the same box.
    void demoExamplesReadTheirPreLabelsProduct_data() { test::addEngineRows(); }
    void demoExamplesReadTheirPreLabelsProduct()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        // The column name is spliced into the SQL text and only the key is bound. When no
        // pre-label matches, the lambda returns an empty QString, and that fails against any
        // product code.
        const auto produtoDa = [&](const char *coluna, const QVariant &chave) {
            Query query(plant->db);
            query << QStringLiteral("SELECT p.codigo_produto FROM korva_pcp.pre_etiqueta pe"
                                    " JOIN korva_ven.produto p ON p.sequencial_produto = pe.sequencial_produto"
                                    " WHERE pe.%1 = :chave")
                         .arg(QLatin1String(coluna));
            query.bind(QStringLiteral("chave"), chave).exec();
            return query.next() ? query.value(0).toString() : QString();
        };
        // A reader's or PLC's text (product 9 digits, pre-label 10); a Torfresma or WR Automação box (product,
        // pre-label); an Aplipack box (pre-label id, product).
        const QRegularExpression leitura(QStringLiteral("(?<![0-9])([0-9]{9})([0-9]{10})[A-Z0-9]{5}%"));
        // Four product digits, then five pre-label digits, each followed by a space. The product
        // is compared as text, so leading zeros must agree.
        const QRegularExpression servidor(QStringLiteral("caixa ([0-9]{4}) ([0-9]{5}) "));
        // Here the seven-digit key comes first and is looked up as text in id_alfa, followed by a
        // four-digit product code.
        const QRegularExpression aplipack(QStringLiteral("caixa ([0-9]{7}) ([0-9]{4}) "));
        QStringList arquivos { QStringLiteral(KORVA_SOURCE_DIR "/README.md") };
        for (const QString &nome : QDir(QStringLiteral(KORVA_SOURCE_DIR "/docs")).entryList({ "*.md" }))
            arquivos << QStringLiteral(KORVA_SOURCE_DIR "/docs/") + nome;
        int exemplos = 0;
        for (const QString &caminho : arquivos) {
            QFile arquivo(caminho);
            // If a listed file cannot be opened, the failure message is its path.
            QVERIFY2(arquivo.open(QIODevice::ReadOnly), qPrintable(caminho));
            const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'));
            for (const QString &linha : linhas) {
                if (!linha.contains(QLatin1String("echo")))
                    continue;
                QString produto;
                QString daPreEtiqueta;
                // Once a line matches one pattern, the later patterns are not tried on it.
                if (const auto m = leitura.match(linha); m.hasMatch()) {
                    // The number round trip strips leading zeros: 000001234 becomes "1234", the
                    // same form the product code has in the table.
                    produto = QString::number(m.captured(1).toLongLong());
                    daPreEtiqueta = produtoDa("id_pre_etiqueta", m.captured(2).toLongLong());
                } else if (const auto m = servidor.match(linha); m.hasMatch()) {
                    produto = m.captured(1);
                    daPreEtiqueta = produtoDa("id_pre_etiqueta", m.captured(2).toLongLong());
                } else if (const auto m = aplipack.match(linha); m.hasMatch()) {
                    produto = m.captured(2);
                    daPreEtiqueta = produtoDa("id_alfa", m.captured(1));
                } else {
                    continue;
                }
                ++exemplos;
                QVERIFY2(daPreEtiqueta == produto, qPrintable(caminho + QStringLiteral(": ") + linha));
            }
        }
        QVERIFY(exemplos > 0);
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, with no GUI. The .moc include
// supplies the meta-object code for a Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPlantBuilder)
#include "tst_plantbuilder.moc"
