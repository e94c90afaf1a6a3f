// GS1-128 parameters through the label job on the demo plant, both engines: the product's GTIN and the company's
// prefix read from the plant, the box's values in the ^BC field data, and a box GS1 cannot carry failing its
// label with the reason while nothing reaches the printer.

#include "DispositivosDeTeste.h"
#include "EtiquetasTeste.h"
#include "Gs1.h"
#include "PoolEtiquetas.h"
#include "TGeraEtiquetaTesteira.h"
#include "TestPlant.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace korva;
using namespace korva::labels;

class TestEtiquetaGs1 : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;
    std::unique_ptr<PoolEtiquetas> pool;
    std::unique_ptr<test::Simulador> impressora;
    QTemporaryDir pasta;
    QString trabalhos;
    QDateTime agora;

    // One label of box `numero` with layout 50 on line 1 of the first company (GS1 prefix 78912).
    TEtiqueta trabalho(const QString &numero) const
    {
        TEtiqueta etq;
        etq.imprimeTesteira = true;
        etq.qtdEtiquetas = 1;
        etq.numeroCaixa = numero;
        etq.idLayoutImpressao = 50;
        etq.portaImpressora = QStringLiteral("127.0.0.1:%1").arg(impressora->porta());
        etq.idLinhaProducao = 1;
        return etq;
    }

    // A box of the demo's standard-weight ribs (GTIN-13 7891200010035), not recorded.
    TEtiqueta caixa() const
    {
        TEtiqueta etq = trabalho(QStringLiteral("00000042007"));
        etq.sequencialProduto = 3;
        etq.codigoProduto = QStringLiteral("1003");
        etq.pesoLiquido = 12.346L;
        etq.pesoBruto = 12.796L;
        etq.numeroLote = 1;
        etq.dataProducao = agora;
        etq.dataImpressa = agora;
        etq.dataValidade = agora.addDays(180);
        return etq;
    }

    QStringList impressas() const { return test::trabalhosImpressos(trabalhos); }

    ConclusaoEtiqueta::Resultado executar(const TEtiqueta &etq)
    {
        const auto conclusao = TGeraEtiquetaTesteira::CriarEtq(etq, false, *pool);
        if (!conclusao->aguardar(30000))
            qFatal("label job did not finish");
        return conclusao->resultado();
    }

private slots:
    void initTestCase_data() { test::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine), true);
        QVERIFY(plant);
        plant->bindDataBase();
        agora = QDateTime::currentDateTime();
        test::inserirLayoutModelo(plant->db, 50,
            QStringLiteral("SELECT :GS1_01_3103_11_17 AS gs1, :gs1_texto_01_3103_11_17 AS gs1_texto,"
                           " :GS1_10_21 AS lote_serie, :GS1_TEXTO_00_3303 AS sscc FROM dual"),
            QStringLiteral("^XA^BCN,100,N,N,N^FD<<GS1>>^FS^FD<<GS1_TEXTO>>^FS^FD<<LOTE_SERIE>>^FS^FD<<SSCC>>^FS^XZ"));
        trabalhos = pasta.filePath(QString::fromLatin1(QTest::currentTestFunction()) + QTest::currentDataTag());
        impressora = std::make_unique<test::Simulador>();
        QVERIFY2(impressora->iniciar(QStringLiteral(KORVA_SIM_IMPRESSORA), { "--tcp", "0", "--pasta", trabalhos }),
            qPrintable(impressora->erro));
        pool = std::make_unique<PoolEtiquetas>(1);
    }

    void cleanup()
    {
        pool.reset();
        impressora.reset();
        plant.reset();
    }

    void boxValuesInTheCode()
    {
        test::MensagensGravadas mensagens;
        const auto resultado = executar(caixa());
        QVERIFY2(resultado.etiquetaImpressa, qPrintable(mensagens.textos().join(QLatin1Char('\n'))));
        const QString producao = agora.date().toString(QStringLiteral("yyMMdd"));
        const QString validade = agora.date().addDays(180).toString(QStringLiteral("yyMMdd"));
        // The SSCC: extension 0, prefix 78912, the box number as serial reference, check digit.
        const QString sscc = QStringLiteral("07891200000042007");
        const QString digito = QString::number(DigitoVerificadorGs1(sscc));
        QTRY_COMPARE(impressas(),
            QStringList { QStringLiteral("^XA^BCN,100,N,N,N^FD>;>80107891200010035310301234611") + producao
                + QStringLiteral("17") + validade + QStringLiteral("^FS^FD(01)07891200010035(3103)012346(11)")
                + producao + QStringLiteral("(17)") + validade
                + QStringLiteral("^FS^FD>;>810>61>82>5100000042007^FS^FD(00)") + sscc + digito
                + QStringLiteral("(3303)012796^FS^XZ\r\n") });
        QVERIFY(mensagens.textos().isEmpty());
    }

    // A box the plant recorded (a reprint from its number alone) is coded as recorded: its product's GTIN, net
    // weight, dates and lot; the gross weight is the job's.
    void recordedBoxAsRecorded()
    {
        const QDateTime producao(agora.date().addDays(-2), QTime(6, 30));
        test::executar(plant->db,
            QStringLiteral(
                "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto,"
                " id_linha_producao, data_producao, data_impressa, data_validade, peso, id_parametro_lote,"
                " cancelado) VALUES (:id, '00000077007', 1, 1, :producao, :impressa, :validade, 19.85, 1, :c)"),
            { { QStringLiteral("id"), 777 }, { QStringLiteral("producao"), producao },
                { QStringLiteral("impressa"), producao.addDays(1) },
                { QStringLiteral("validade"), producao.addDays(365) }, { QStringLiteral("c"), 0 } });
        // An older, cancelled record of the same number is not the box.
        test::executar(plant->db,
            QStringLiteral(
                "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, peso,"
                " cancelado) VALUES (778, '00000077007', 3, 5, 1)"));
        TEtiqueta etq = trabalho(QStringLiteral("00000077007"));
        etq.pesoBruto = 20.3L;
        test::MensagensGravadas mensagens;
        QVERIFY2(executar(etq).etiquetaImpressa, qPrintable(mensagens.textos().join(QLatin1Char('\n'))));
        const QString p = producao.date().toString(QStringLiteral("yyMMdd"));
        const QString v = producao.date().addDays(365).toString(QStringLiteral("yyMMdd"));
        const QString sscc = QStringLiteral("07891200000077007");
        QTRY_COMPARE(impressas(),
            QStringList { QStringLiteral("^XA^BCN,100,N,N,N^FD>;>80197891200010014310301985011") + p
                + QStringLiteral("17") + v + QStringLiteral("^FS^FD(01)97891200010014(3103)019850(11)") + p
                + QStringLiteral("(17)") + v + QStringLiteral("^FS^FD>;>810>61>82>5100000077007^FS^FD(00)") + sscc
                + QString::number(DigitoVerificadorGs1(sscc)) + QStringLiteral("(3303)020300^FS^XZ\r\n") });
    }

    // Wrong data in the plant or the box: the label fails with the identifier and the reason, and the printer gets
    // nothing.
    void invalidDataIsNotPrinted_data()
    {
        QTest::addColumn<QString>("ajuste");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("GTIN check digit")
            << "UPDATE korva_ven.produto SET gtin = '7891200010036' WHERE sequencial_produto = 3"
            << ""
            << "Código GS1-128 inválido no IA (01): GTIN 7891200010036 com dígito verificador errado (o correto é "
               "5). A etiqueta não foi impressa.";
        QTest::newRow("no GTIN") << "UPDATE korva_ven.produto SET gtin = NULL WHERE sequencial_produto = 3"
                                 << ""
                                 << "Código GS1-128 inválido no IA (01): o produto não tem GTIN cadastrado. A etiqueta "
                                    "não foi impressa.";
        QTest::newRow("no company prefix")
            << "UPDATE korva_pcp.parametros SET prefixo_gs1 = NULL WHERE codigo_empresa = 1"
            << ""
            << "Código GS1-128 inválido no IA (00): a empresa não tem prefixo GS1 cadastrado. A etiqueta não foi "
               "impressa.";
        QTest::newRow("too heavy for six digits")
            << ""
            << "peso"
            << "Código GS1-128 inválido no IA (3103): peso 1000,000 kg não cabe em seis dígitos com 3 decimais. A "
               "etiqueta não foi impressa.";
        QTest::newRow("expiry out of range")
            << ""
            << "validade"
            << "Código GS1-128 inválido no IA (17): data 01/01/2090 fora do intervalo que o código representa";
    }
    void invalidDataIsNotPrinted()
    {
        QFETCH(QString, ajuste);
        QFETCH(QString, campo);
        QFETCH(QString, mensagem);
        if (!ajuste.isEmpty())
            test::executar(plant->db, ajuste);
        TEtiqueta etq = caixa();
        if (campo == QLatin1String("peso"))
            etq.pesoLiquido = 1000;
        else if (campo == QLatin1String("validade"))
            etq.dataValidade = QDateTime(QDate(2090, 1, 1), QTime(0, 0));
        test::MensagensGravadas mensagens;
        const auto resultado = executar(etq);
        QVERIFY(!resultado.etiquetaImpressa);
        const QStringList textos = mensagens.textos();
        QCOMPARE(textos.size(), 1);
        QVERIFY2(textos.first().startsWith(mensagem), qPrintable(textos.first()));
        QVERIFY(impressas().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestEtiquetaGs1)
#include "tst_etiquetags1.moc"
