// korva-linha on the demo plant of each engine, as plant IT runs it: options that make no run are refused with a
// reason, and short runs of the Torfresma line and of the Asuan line (on its simulated PLC) record their boxes and
// report them in their JSON figures.

#include "EsteiraTeste.h"
#include "PlcSimulado.h"
#include "Query.h"
#include "TestPlant.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace korva;

class TestKorvaLinha : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    QStringList opcoesPlanta() const
    {
        const db::PlantConfig &c = plant->config;
        if (c.engine == db::Engine::Sqlite)
            return { QStringLiteral("--sqlite"), c.folder, QStringLiteral("--user"), c.user };
        return { QStringLiteral("--postgres"), QStringLiteral("--host"), c.host, QStringLiteral("--port"),
            QString::number(c.port), QStringLiteral("--dbname"), c.database, QStringLiteral("--user"), c.user };
    }

    // Runs korva-linha on the plant; its exit code, standard output and standard error.
    int linha(const QStringList &argumentos, QByteArray &saida, QString &erros)
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("KORVA_DB_PASSWORD"), plant->config.password);
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(KORVA_LINHA), opcoesPlanta() + argumentos);
        if (!processo.waitForFinished(120000))
            processo.kill();
        saida = processo.readAllStandardOutput();
        erros = QString::fromUtf8(processo.readAllStandardError());
        return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    }

    qint64 caixasDaLinha(qint64 id)
    {
        db::Query query(plant->db);
        query << "SELECT COUNT(*) FROM korva_pcp.lote_entrada WHERE id_linha_producao = :linha";
        query.bind(QStringLiteral("linha"), id).exec();
        return query.next() ? query.value(0).toLongLong() : -1;
    }

    // A run of two boxes of a line: both recorded and told in its figures, each with its latencies.
    void duasCaixas(qint64 id, const QString &fornecedor, const QStringList &argumentos)
    {
        const qint64 antes = caixasDaLinha(id);
        QByteArray saida;
        QString erros;
        const QStringList opcoes { QStringLiteral("--linha"), QString::number(id), QStringLiteral("--caixas"),
            QStringLiteral("2"), QStringLiteral("--json") };
        const int codigo = linha(opcoes + argumentos, saida, erros);
        QVERIFY2(codigo == 0, qPrintable(erros));
        const QJsonObject figuras = QJsonDocument::fromJson(saida).object();
        QVERIFY2(!figuras.isEmpty(), saida.constData());
        QCOMPARE(figuras.value(QStringLiteral("boxes")).toInt(), 2);
        QCOMPARE(figuras.value(QStringLiteral("recorded")).toInt(), 2);
        QCOMPARE(figuras.value(QStringLiteral("supplier")).toString(), fornecedor);
        QVERIFY(figuras.value(QStringLiteral("refusals")).toObject().isEmpty());
        QVERIFY(figuras.value(QStringLiteral("statements_per_box")).toDouble() > 1);
        const QJsonObject latencia = figuras.value(QStringLiteral("latency_ms")).toObject();
        for (const char *marca : { "committed", "label_at_printer", "answer" }) {
            const QJsonObject serie = latencia.value(QLatin1String(marca)).toObject();
            QCOMPARE(serie.value(QStringLiteral("boxes")).toInt(), 2);
            QVERIFY(serie.value(QStringLiteral("p50")).toDouble() > 0);
            QVERIFY(serie.value(QStringLiteral("max")).toDouble() >= serie.value(QStringLiteral("p99")).toDouble());
        }
        // The answer is the last step of a box: after its rows and its label.
        QVERIFY(latencia.value(QStringLiteral("answer")).toObject().value(QStringLiteral("p50")).toDouble()
            >= latencia.value(QStringLiteral("committed")).toObject().value(QStringLiteral("p50")).toDouble());
        QCOMPARE(caixasDaLinha(id), antes + 2);
    }

private slots:
    void recusaOpcoes_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("no line") << QStringList {} << QStringLiteral("--linha");
        QTest::newRow("line not a number")
            << QStringList { QStringLiteral("--linha"), QStringLiteral("tres") } << QStringLiteral("--linha");
        QTest::newRow("no boxes") << QStringList { QStringLiteral("--linha"), QStringLiteral("3"),
            QStringLiteral("--caixas"), QStringLiteral("0") }
                                  << QStringLiteral("--caixas");
        QTest::newRow("negative rate") << QStringList { QStringLiteral("--linha"), QStringLiteral("3"),
            QStringLiteral("--taxa"), QStringLiteral("-1") }
                                       << QStringLiteral("--taxa");
        QTest::newRow("not the user's line")
            << QStringList { QStringLiteral("--linha"), QStringLiteral("99") } << QStringLiteral("line 99");
        QTest::newRow("unknown fault") << QStringList { QStringLiteral("--linha"), QStringLiteral("3"),
            QStringLiteral("--falha"), QStringLiteral("raio") }
                                       << QStringLiteral("--falha takes");
        QTest::newRow("database fault on SQLite") << QStringList { QStringLiteral("--linha"), QStringLiteral("3"),
            QStringLiteral("--falha"), QStringLiteral("banco") }
                                                  << QStringLiteral("needs a PostgreSQL plant");
    }

    void recusaOpcoes()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(QString, motivo);
        if (!plant || plant->engine() != db::Engine::Sqlite) {
            plant = test::createPlant(db::Engine::Sqlite, true);
            QVERIFY(plant);
        }
        QByteArray saida;
        QString erros;
        QCOMPARE(linha(argumentos, saida, erros), 1);
        QVERIFY2(erros.contains(motivo), qPrintable(erros));
        QVERIFY(saida.isEmpty());
    }

    void registraEMede_data() { test::addEngineRows(); }

    // Two boxes of the demo's Torfresma line with their labels.
    void registraEMede()
    {
        QFETCH(int, engine);
        plant = test::createPlant(db::Engine(engine), true);
        QVERIFY(plant);
        duasCaixas(3, QStringLiteral("Torfresma"), { QStringLiteral("--porta"), QString::number(test::portaLivre()) });
    }

    void asuan_data() { test::addEngineRows(); }

    // Two boxes of the demo's Asuan line through a simulated PLC of the run's own: the station's server name is
    // pointed at it for that run only.
    void asuan()
    {
        QFETCH(int, engine);
        if (const QString motivo = sim::PlcSimulado::semNode(); !motivo.isEmpty())
            QSKIP(qPrintable(motivo));
        plant = test::createPlant(db::Engine(engine), true);
        QVERIFY(plant);
        // The PLC's tags are the demo station's parameters.
        duasCaixas(2, QStringLiteral("Asuan"), { QStringLiteral("--estacao"), QStringLiteral("ESTACAO-TESTE") });
    }

    // The same line on a PLC that refuses sessions without security: the station reaches it signed and encrypted,
    // its eleven OPC entry points unchanged, the security coming with the server's name.
    void asuanSeguro()
    {
        if (const QString motivo = sim::PlcSimulado::semNode(); !motivo.isEmpty())
            QSKIP(qPrintable(motivo));
        plant = test::createPlant(db::Engine::Sqlite, true);
        QVERIFY(plant);
        duasCaixas(2, QStringLiteral("Asuan"),
            { QStringLiteral("--estacao"), QStringLiteral("ESTACAO-TESTE"), QStringLiteral("--plc-seguranca"),
                QStringLiteral("Aes128_Sha256_RsaOaep:SignAndEncrypt") });
    }
};

QTEST_GUILESS_MAIN(TestKorvaLinha)
#include "tst_korvalinha.moc"
