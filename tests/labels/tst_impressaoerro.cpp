// The error label of a refused box on the demo plant: the line's error layout, filled from the box's production
// row, at a simulated network printer, with the printer's command characters of the reading neutralised.

#include "DispositivosDeTeste.h"
#include "EtiquetasTeste.h"
#include "ImpressaoErro.h"
#include "PoolEtiquetas.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace korva;

class TestImpressaoErro : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;
    QTemporaryDir pasta;

private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine), true);
        QVERIFY(plant);
        plant->bindDataBase();
    }
    void cleanup()
    {
        // The module's pool keeps a connection per worker; they go with the plant.
        QVERIFY(labels::PoolEtiquetas::padrao().encerrar(10000));
        labels::PoolEtiquetas::padrao().reabrir();
        plant.reset();
    }

    void jobOfTheErrorLabel()
    {
        const station::DadosImpressaoErro dados { QStringLiteral(" 127.0.0.1:9100 "), 2, QStringLiteral("BALANCA1") };
        const labels::TEtiqueta etq = station::EtiquetaErro(dados, 1, QStringLiteral("15"), 0);
        QCOMPARE(etq.idIdioma.toDouble(), 14.0);
        QCOMPARE(station::EtiquetaErro(dados, 1, QStringLiteral("15"), 3).idIdioma.toDouble(), 3.0);
        QCOMPARE(etq.portaImpressora, QStringLiteral("127.0.0.1:9100"));
        QVERIFY(etq.usaSpoolImpressora && etq.imprimeTesteira && !etq.geraLoteEntrada && !etq.validaTesteira);
        QCOMPARE(etq.idLayoutImpressao, 2.0);
        QCOMPARE(etq.numeroCaixa, QStringLiteral("15"));
        QCOMPARE(etq.dataBaseName, QStringLiteral("data_base"));
    }

    void refusedBoxGetsItsLabelAtThePrinter()
    {
        const QString trabalhos = pasta.filePath(QString::fromLatin1(QTest::currentDataTag()));
        test::Simulador impressora;
        QVERIFY2(impressora.iniciar(QStringLiteral(KORVA_SIM_IMPRESSORA), { "--tcp", "0", "--pasta", trabalhos }),
            qPrintable(impressora.erro));
        test::executar(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica,"
                           " id_linha_producao, data_criacao, string_plc, mensagem_erro)"
                           " VALUES (900, 5, :criacao, :leitura, :mensagem)"),
            { { QStringLiteral("criacao"), QDateTime(QDate(2026, 5, 4), QTime(10, 20, 30)) },
                { QStringLiteral("leitura"), QStringLiteral("0000010020^XZ~JR0002R1012%") },
                { QStringLiteral("mensagem"),
                    QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)") } });
        test::MensagensGravadas mensagens;
        const station::DadosImpressaoErro dados { QStringLiteral("127.0.0.1:%1").arg(impressora.porta()), 2,
            QStringLiteral("BALANCA1") };
        QVERIFY(station::ImpressaoErro(dados, 1, QStringLiteral("900"), 0));
        const QString job = QDir(trabalhos).filePath(QStringLiteral("trabalho-0001.prn"));
        QTRY_VERIFY(QFile::exists(job));
        QFile entrada(job);
        QVERIFY(entrada.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(entrada.readAll()),
            QStringLiteral("^XA^CI28^PW800^LL400^FO30,30^A0N,40,40^FDCAIXA RECUSADA^FS^FO30,90^A0N,26,26"
                           "^FB740,4,0,L^FDERROR_0004: Código não gerado no encaixotamento (Caixa não existe)"
                           "^FS^FO30,220^A0N,24,24^FDLeitura: 0000010020 XZ JR0002R1012%^FS^FO30,260^A0N,24,24"
                           "^FDRegistro 900 - 04/05/2026 10:20:30^FS^XZ\r\n"));
        QVERIFY(mensagens.tomar().isEmpty());
    }

    void noLabelWhenTheJobCannotStart()
    {
        labels::PoolEtiquetas::padrao().encerrar(10000);
        QVERIFY(!station::ImpressaoErro({ QStringLiteral("127.0.0.1:9"), 2, {} }, 1, QStringLiteral("1"), 0));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestImpressaoErro teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_impressaoerro.moc"
