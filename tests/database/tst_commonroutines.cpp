// The common routines on each engine, with their failures.

#include "CommonRoutines.h"
#include "Connection.h"
#include "Error.h"
#include "Query.h"
#include "TestPlant.h"

#include <QBuffer>
#include <QHostInfo>
#include <QTest>

using namespace korva;
using namespace korva::db;

class TestCommonRoutines : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    void run(const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
    {
        Query query(plant->db);
        query << sql;
        for (const auto &[name, value] : values)
            query.bind(name, value);
        query.exec();
    }

    int count(const QString &sql)
    {
        Query query(plant->db);
        query << sql;
        query.exec();
        return query.next() ? query.value(0).toInt() : -1;
    }

private slots:
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        run(QStringLiteral(
            "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Sul')"));
        run(QStringLiteral(
            "INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Carnes do Norte')"));
    }
    void cleanup() { plant.reset(); }
    void initTestCase_data() { test::addEngineRows(); }

    void companyName()
    {
        QCOMPARE(NomeEmpresa(0), QStringLiteral("<Todas>"));
        QCOMPARE(NomeEmpresa(-3), QStringLiteral("<Todas>"));
        QCOMPARE(NomeEmpresa(1), QStringLiteral("FRIGORÍFICO SUL"));
        QCOMPARE(NomeEmpresa(99), QString());
    }

    void sessionCompanyAndLogo()
    {
        QCOMPARE(EmpresaAtual(), QVariant(0)); // never set
        run(QStringLiteral("SELECT pkg_korva_set_empresa(:e) AS ok FROM dual"), { { QStringLiteral("e"), 2 } });
        QCOMPARE(EmpresaAtual(), QVariant(2));
        QVERIFY(LogotipoEmpresa().isNull()); // company without a logo: none, and nothing raised

        QImage logo(4, 3, QImage::Format_RGB32);
        logo.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        logo.save(&buffer, "BMP");
        run(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = :logo WHERE codigo_empresa = 2"),
            { { QStringLiteral("logo"), bytes } });
        QCOMPARE(LogotipoEmpresa().size(), QSize(4, 3));

        run(QStringLiteral("UPDATE korva_fis.empresa SET logotipo = :logo WHERE codigo_empresa = 2"),
            { { QStringLiteral("logo"), QByteArray("not a picture") } });
        QVERIFY(LogotipoEmpresa().isNull());
    }

    void lookUps()
    {
        QCOMPARE(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
                     QStringLiteral("CODIGO_EMPRESA"), QString(), 2)
                     .toString(),
            QStringLiteral("Carnes do Norte"));
        QVERIFY(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
            QStringLiteral("CODIGO_EMPRESA"), QString(), QVariant())
                    .isNull());
        QVERIFY(BuscaValor(QStringLiteral("KORVA_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"),
            QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("CODIGO_EMPRESA > 1"), 1)
                    .isNull());
        // Two matching rows: the first the server returns.
        run(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (5, 10)"));
        run(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (5, 10)"));
        QCOMPARE(BuscaValor(QStringLiteral("KORVA.CLAUSULA_IN"), QStringLiteral("NUMERO"), QStringLiteral("CHAVE"),
                     QString(), 5)
                     .toDouble(),
            10.0);

        QVERIFY(ValorConfiguracao(QStringLiteral("utiliza_rendimento")).isNull()); // empty table
        run(QStringLiteral("INSERT INTO korva.config_korva (id_config_korva, utiliza_rendimento) VALUES (1, 1)"));
        QCOMPARE(ValorConfiguracao(QStringLiteral("utiliza_rendimento")).toInt(), 1);
        QCOMPARE(UsuarioAtual(), QStringLiteral("KORVA_TEST"));
    }

    void sequences()
    {
        const double first = ProximoValorSequence(QStringLiteral("  KORVA_PCP.SQ_NUMERO_CAIXA  "));
        QCOMPARE(ProximoValorSequence(QStringLiteral("korva_pcp.sq_numero_caixa")), first + 1);
        // Another alias of the plant (a label job's own database) draws from the same sequence.
        Aliases::adopt(QStringLiteral("Outra_Base"), plant->db);
        QCOMPARE(
            ProximoValorSequence(QStringLiteral("korva_pcp.sq_numero_caixa"), QStringLiteral("Outra_Base")), first + 2);
        QVERIFY(DataServidor(QStringLiteral("Outra_Base")).isValid());
        Aliases::release(QStringLiteral("Outra_Base"));
        try {
            ProximoValorSequence(QStringLiteral("  korva_pcp.sq_nao_existe "));
            QFAIL("an unknown sequence must fail");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Sequence korva_pcp.sq_nao_existe não existe!"));
        }
    }

    void serverClock()
    {
        const QDateTime servidor = DataServidor();
        QVERIFY(servidor.isValid());
        QVERIFY(qAbs(servidor.secsTo(QDateTime::currentDateTime())) < 120);
    }

    void inClauseList_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("coluna"); // empty: refused
        QTest::newRow("integer") << QVariant(42) << "numero";
        QTest::newRow("double") << QVariant(2.5) << "numero";
        QTest::newRow("date") << QVariant(QDateTime(QDate(2026, 12, 15), QTime(6, 30))) << "data";
        QTest::newRow("text") << QVariant(QStringLiteral("ABC")) << "caracter";
        QTest::newRow("boolean") << QVariant(true) << "";
        QTest::newRow("64-bit") << QVariant(qlonglong(1) << 40) << "";
        QTest::newRow("null") << QVariant() << "";
    }
    void inClauseList()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, coluna);
        LimparClausulaIn(9);
        if (coluna.isEmpty()) {
            try {
                InserirClausulaIn(9, valor);
                QFAIL("the value type must be refused");
            } catch (const Error &e) {
                QCOMPARE(e.message(), QStringLiteral("Tipo de dado inválido!"));
            }
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 9")), 0);
            return;
        }
        InserirClausulaIn(9, valor);
        Query query(plant->db);
        query << QStringLiteral("SELECT %1 FROM korva.clausula_in WHERE chave = 9").arg(coluna);
        query.exec();
        QVERIFY(query.next());
        if (coluna == QLatin1String("data"))
            QCOMPARE(query.dateTime(coluna), valor.toDateTime());
        else if (coluna == QLatin1String("numero"))
            QCOMPARE(query.value(0).toDouble(), valor.toDouble());
        else
            QCOMPARE(query.value(0).toString(), valor.toString());
        LimparClausulaIn(9);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM korva.clausula_in WHERE chave = 9")), 0);
    }

    // Stations on one server use the same keys: each one's list is its own, to fill, read and clear.
    void inClauseListIsTheSessions()
    {
        if (plant->engine() != Engine::Postgres)
            return; // a SQLite plant is one station's
        const QSqlDatabase other = openPlant(plant->config, QStringLiteral("other-station"));
        test::scalarOn(other, QStringLiteral("INSERT INTO korva.clausula_in (chave, numero) VALUES (9, 77)"));
        LimparClausulaIn(9);
        InserirClausulaIn(9, 5);
        QCOMPARE(count(QStringLiteral("SELECT SUM(numero) FROM korva.clausula_in WHERE chave = 9")), 5);
        QCOMPARE(
            test::scalarOn(other, QStringLiteral("SELECT SUM(numero) FROM korva.clausula_in WHERE chave = 9")).toInt(),
            77);
        closePlant(QStringLiteral("other-station"));
    }

    void layoutUseDate()
    {
        run(QStringLiteral("INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao) VALUES (7, 'Caixa')"));
        SetarDataUtilizacaoLayout(DataBase, 7);
        Query query(plant->db);
        query << "SELECT data_utilizacao FROM korva_ven.layout_exp WHERE id_layout_exp = 7";
        query.exec();
        QVERIFY(query.next());
        QVERIFY(qAbs(query.dateTime(QStringLiteral("data_utilizacao")).secsTo(QDateTime::currentDateTime())) < 120);
    }
};

// Routines that never reach the database.
class TestPlainRoutines : public QObject
{
    Q_OBJECT
private slots:
    void stationName_data()
    {
        QTest::addColumn<QString>("clientName");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("empty") << ""
                               << "BALANCA01";
        QTest::newRow("blank") << "   "
                               << "BALANCA01";
        QTest::newRow("three characters") << "abc"
                                          << "BALANCA01";
        QTest::newRow("Console") << "Console"
                                 << "BALANCA01";
        QTest::newRow("console is not Console") << "console"
                                                << "CONSOLE";
        QTest::newRow("MS Sans Serif") << "MS Sans Serif"
                                       << "BALANCA01";
        QTest::newRow("question mark") << "term?nal"
                                       << "BALANCA01";
        QTest::newRow("y diaeresis") << QStringLiteral("termÿnal") << "BALANCA01";
        QTest::newRow("client") << "linha7-pc"
                                << "LINHA7-PC";
        QTest::newRow("untrimmed kept") << " pc04 "
                                        << " PC04 ";
    }
    void stationName()
    {
        QFETCH(QString, clientName);
        QFETCH(QString, esperado);
        QCOMPARE(escolherNomeEstacao(clientName, QStringLiteral("balanca01")), esperado);
    }

    void stationNameFromEnvironment()
    {
        qputenv("ClientName", "terminal-norte");
        QCOMPARE(NomeEstacao(), QStringLiteral("TERMINAL-NORTE"));
        qputenv("ClientName", "abc");
        QCOMPARE(NomeEstacao(), QHostInfo::localHostName().section(QLatin1Char('.'), 0, 0).left(15).toUpper());
        qunsetenv("ClientName");
    }

    void hexToText_data()
    {
        QTest::addColumn<QByteArray>("hex");
        QTest::addColumn<QString>("texto");
        QTest::newRow("A") << QByteArray("4100") << "A";
        QTest::newRow("odd digit ignored") << QByteArray("410") << "A";
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("lower case, two characters") << QByteArray("e9004200") << QStringLiteral("éB");
        QTest::newRow("malformed pair stops") << QByteArray("41004zz00042") << "A";
        QTest::newRow("sign is not a digit") << QByteArray("4100+1") << "A";
    }
    void hexToText()
    {
        QFETCH(QByteArray, hex);
        QFETCH(QString, texto);
        QCOMPARE(HexParaTexto(hex), texto);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestPlainRoutines plain;
    TestCommonRoutines routines;
    return test::runTests({ &plain, &routines }, argc, argv);
}

#include "tst_commonroutines.moc"
