// korva-etiqueta on the demo plant of each engine, as plant IT runs it: the demo's classic layout printed at the
// simulated network printer (which keeps the job's picture beside it) and, through GENERIC, as a raw job on a print
// queue; the same text both ways; and the label's picture without a printer (--imagem).

#include "DispositivosDeTeste.h"
#include "EtiquetasTeste.h"
#include "Query.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

using namespace korva;

class TestKorvaEtiqueta : public QObject
{
    Q_OBJECT

    QTemporaryDir pasta;
    std::unique_ptr<test::TestPlant> plant;
    // One print server for the whole run: libcups keeps the first server it was pointed at.
    std::unique_ptr<test::ServidorCups> cups;

    // The plant options of korva-etiqueta for the test plant; its password travels in the environment.
    QStringList opcoesPlanta() const
    {
        const db::PlantConfig &c = plant->config;
        if (c.engine == db::Engine::Sqlite)
            return { QStringLiteral("--sqlite"), c.folder };
        return { QStringLiteral("--postgres"), QStringLiteral("--host"), c.host, QStringLiteral("--port"),
            QString::number(c.port), QStringLiteral("--dbname"), c.database, QStringLiteral("--user"), c.user };
    }

    // Runs korva-etiqueta; its exit code, with what it said on standard error.
    int etiqueta(const QStringList &argumentos, QString &saida)
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("KORVA_DB_PASSWORD"), plant->config.password);
        ambiente.insert(QStringLiteral("TMPDIR"), pasta.filePath(QStringLiteral("tmp")));
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(KORVA_ETIQUETA), opcoesPlanta() + argumentos);
        if (!processo.waitForFinished(60000))
            processo.kill();
        saida = QString::fromUtf8(processo.readAllStandardError());
        return processo.exitStatus() == QProcess::NormalExit ? processo.exitCode() : -1;
    }

    // The demo's pre-label 10001 as layout 3 prints it, with the dates the demo plant was made with.
    QByteArray esperado() const
    {
        db::Query datas(plant->db);
        datas << "SELECT t.data_programacao, pe.data_criacao FROM korva_pcp.pre_etiqueta pe"
              << "  JOIN korva_pcp.tabela_pcp t ON t.id_tabela_pcp = pe.id_tabela_pcp"
              << " WHERE pe.id_pre_etiqueta = 10001";
        datas.exec();
        if (!datas.next())
            return {};
        const QString producao = db::Query::toDateTime(datas.value(0)).toString(QStringLiteral("dd/MM/yyyy"));
        const QString embalagem = db::Query::toDateTime(datas.value(1)).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
        return QStringLiteral("^XA^CI28^PW800^LL600^FO30,30^A0N,34,34^FDFrigorífico Korva Demonstração Ltda^FS"
                              "^FO30,75^A0N,24,24^FDSIF 1234^FS"
                              "^FO30,120^A0N,32,32^FD1001   - Pernil suíno congelado cx 20 kg         ^FS"
                              "^FO30,180^A0N,28,28^FDPeso líquido: 20,000 kg (20.000 g)^FS"
                              "^FO30,220^A0N,28,28^FDProdução: %1  Embalagem: %2^FS"
                              "^FO30,265^A0N,30,30^FD冷冻猪腿^FS"
                              "^FO30,320^BY3^BCN,120,Y,N,N^FD0000010001^FS^XZ\r\n")
            .arg(producao, embalagem)
            .toUtf8();
    }

private slots:
    void initTestCase()
    {
        QDir().mkpath(pasta.filePath(QStringLiteral("tmp")));
        if (test::ServidorCups::disponivel()) {
            cups = std::make_unique<test::ServidorCups>();
            QVERIFY2(cups->iniciar(), qPrintable(cups->erro));
        }
    }
    void initTestCase_data() { test::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine), true);
        QVERIFY(plant);
    }
    void cleanup() { plant.reset(); }

    void demoClassicLayoutAtTheNetworkPrinter()
    {
        const QString trabalhos = pasta.filePath(QString::fromLatin1(QTest::currentDataTag()));
        test::Simulador impressora;
        QVERIFY2(impressora.iniciar(QStringLiteral(KORVA_SIM_IMPRESSORA), { "--tcp", "0", "--pasta", trabalhos }),
            qPrintable(impressora.erro));
        QString saida;
        const int codigo = etiqueta(
            { QStringLiteral("--layout"), QStringLiteral("3"), QStringLiteral("--caixa"), QStringLiteral("10001"),
                QStringLiteral("--porta"), QStringLiteral("127.0.0.1:%1").arg(impressora.porta()) },
            saida);
        QVERIFY2(codigo == 0, qPrintable(saida));
        const QString job = QDir(trabalhos).filePath(QStringLiteral("trabalho-0001.prn"));
        QTRY_VERIFY(QFile::exists(job));
        QFile impresso(job);
        QVERIFY(impresso.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(impresso.readAll()), QString::fromUtf8(esperado()));
        const QImage retrato(QDir(trabalhos).filePath(QStringLiteral("trabalho-0001.png")));
        QCOMPARE(retrato.size(), QSize(800, 600));
    }

    void pictureWithoutAPrinter()
    {
        const QString png = pasta.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".png"));
        const QString pdf = pasta.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".pdf"));
        QString saida;
        const QStringList job { QStringLiteral("--layout"), QStringLiteral("3"), QStringLiteral("--caixa"),
            QStringLiteral("10001"), QStringLiteral("--imagem") };
        QVERIFY2(etiqueta(job + QStringList { png }, saida) == 0, qPrintable(saida));
        const QImage retrato(png);
        QCOMPARE(retrato.size(), QSize(800, 600));
        // The barcode's bars are where the layout puts them: ^FO30,320, 120 dots high.
        QCOMPARE(qGray(retrato.pixel(31, 380)), 0);
        QCOMPARE(qGray(retrato.pixel(25, 380)), 255);
        QVERIFY2(etiqueta(job + QStringList { pdf }, saida) == 0, qPrintable(saida));
        QFile documento(pdf);
        QVERIFY(documento.open(QIODevice::ReadOnly));
        const QByteArray bytes = documento.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QCOMPARE(bytes.count("/MediaBox"), 1);
        QVERIFY(etiqueta(job + QStringList { QStringLiteral("/sem/pasta/x.png") }, saida) != 0);
        QVERIFY2(saida.contains(QLatin1String("/sem/pasta/x.png")), qPrintable(saida));
    }

    void demoClassicLayoutOnAPrintQueue()
    {
        if (!cups)
            QSKIP("cupsd is not installed (scripts/install-deps.sh installs it)");
        const QByteArray antes = cups->saida(QStringLiteral("Zebra_Generic_Expedicao"));
        QString saida;
        const int codigo = etiqueta(
            { QStringLiteral("--layout"), QStringLiteral("3"), QStringLiteral("--caixa"), QStringLiteral("10001"),
                QStringLiteral("--porta"), QStringLiteral("GENERIC"), QStringLiteral("--spool") },
            saida);
        QVERIFY2(codigo == 0, qPrintable(saida));
        // A raw job carries the text without the line end a port write adds.
        QByteArray texto = esperado();
        texto.chop(2);
        QTRY_COMPARE_WITH_TIMEOUT(
            QString::fromUtf8(cups->saida(QStringLiteral("Zebra_Generic_Expedicao")).mid(antes.size())),
            QString::fromUtf8(texto), 10000);
    }

    // --valida runs the job's validation with the box's order, lot, product, pieces and dates (dd/MM/yyyy, as the
    // module writes them): a complete box prints, a box the rules refuse prints nothing and says why. The printer
    // text device, which needs the station's window, is refused before anything runs.
    void validatedJob_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("codigoEsperado");
        QTest::addColumn<QString>("mensagem");

        const QString validade = QDate::currentDate().addYears(1).toString(QStringLiteral("dd/MM/yyyy"));
        const QStringList caixa { "--valida", "--ordem", "101", "--lote", "1", "--produto", "1", "--pecas", "3",
            "--peso", "20" };
        QTest::newRow("complete box") << caixa + QStringList { "--validade", validade } << 0 << QString();
        QTest::newRow("order's item given")
            << caixa + QStringList { "--item", "1011", "--validade", validade } << 0 << QString();
        QTest::newRow("no order") << QStringList { "--valida" } << 1
                                  << QStringLiteral("Ordem de Produção não informada!");
        QTest::newRow("no lot") << QStringList { "--valida", "--ordem", "101", "--produto", "1", "--pecas", "3",
            "--validade", validade }
                                << 1 << QStringLiteral("Informe o Lote!");
        QTest::newRow("expired") << caixa + QStringList { "--validade", "01/02/2020" } << 1
                                 << QStringLiteral("Data de Validade(01/02/2020) inválida!!");
        QTest::newRow("no expiry") << caixa << 1 << QStringLiteral("Data de Validade() inválida!!");
        QTest::newRow("date not dd/MM/yyyy") << caixa + QStringList { "--validade", "2030-12-31" } << 2
                                             << QStringLiteral("--validade takes a date dd/MM/yyyy, not 2030-12-31");
        QTest::newRow("TSPRN") << QStringList { "--porta", "TSPRN" } << 2
                               << QStringLiteral("--porta TSPRN prints through the station's window");
    }
    void validatedJob()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, codigoEsperado);
        QFETCH(QString, mensagem);
        const QString porta = pasta.filePath(QStringLiteral("valida-%1.prn").arg(QTest::currentDataTag()));
        QStringList opcoes { QStringLiteral("--layout"), QStringLiteral("3"), QStringLiteral("--caixa"),
            QStringLiteral("10001"), QStringLiteral("--porta"), porta };
        QString saida;
        const int codigo = etiqueta(opcoes + argumentos, saida);
        QVERIFY2(codigo == codigoEsperado, qPrintable(saida));
        QVERIFY2(saida.contains(mensagem), qPrintable(saida));
        if (codigoEsperado == 0) {
            QFile impresso(porta);
            QVERIFY(impresso.open(QIODevice::ReadOnly));
            QCOMPARE(impresso.readAll(), esperado());
        } else {
            QVERIFY(!QFile::exists(porta));
        }
    }

    // A box registered with its slaughter lots and placed on a loose shelf, then a second copy of it.
    void registrationAndSecondCopy()
    {
        test::executar(
            plant->db, QStringLiteral("INSERT INTO korva_pcp.prateleira (numero_prateleira, corredor) VALUES (90, 1)"));
        test::executar(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.item_prateleira (id_item_prateleira, numero_prateleira, ordem)"
                           " VALUES (901, 90, 1)"));
        const QStringList impressao { QStringLiteral("--layout"), QStringLiteral("3"), QStringLiteral("--porta"),
            QStringLiteral("/dev/null") };
        QString saida;
        int codigo = etiqueta(impressao
                + QStringList { "--caixa", "10001", "--registrar", "--produto", "1", "--peso", "20", "--pecas", "3",
                    "--prateleira", "A", "--lote-abate", "5:2", "--lote-abate", "6:1" },
            saida);
        QVERIFY2(codigo == 0, qPrintable(saida));
        db::Query caixa(plant->db);
        caixa << "SELECT l.id_lote_entrada, l.peso, l.quantidade, i.id_item_prateleira FROM korva_pcp.lote_entrada l"
              << "  JOIN korva_pcp.item_prateleira i ON i.id_lote_entrada = l.id_lote_entrada"
              << " WHERE l.numero_caixa = '10001' AND l.producao = 1";
        caixa.exec();
        QVERIFY(caixa.next());
        const qlonglong id = caixa.value(0).toLongLong();
        QCOMPARE(caixa.value(1).toDouble(), 20.0);
        QCOMPARE(caixa.value(2).toInt(), 3);
        QCOMPARE(caixa.value(3).toInt(), 901);
        QVERIFY(!caixa.next());
        caixa.clear();
        QCOMPARE(test::scalarOn(plant->db,
                     QStringLiteral("SELECT SUM(quantidade_peca) FROM korva_pcp.lote_entrada_lote_abate"
                                    " WHERE id_lote_entrada = %1")
                         .arg(id))
                     .toInt(),
            3);

        codigo = etiqueta(impressao + QStringList { "--segunda-via", QString::number(id), "--motivo", "1" }, saida);
        QVERIFY2(codigo == 0, qPrintable(saida));
        QCOMPARE(
            test::scalarOn(plant->db,
                QStringLiteral("SELECT segunda_via FROM korva_pcp.lote_entrada WHERE id_lote_entrada = %1").arg(id))
                .toInt(),
            1);
        QCOMPARE(test::scalarOn(plant->db,
                     QStringLiteral("SELECT COUNT(*) FROM korva_pcp.segunda_via WHERE id_lote_entrada = %1"
                                    " AND id_motivo_segunda_via = 1")
                         .arg(id))
                     .toInt(),
            1);
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestKorvaEtiqueta teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_korvaetiqueta.moc"
