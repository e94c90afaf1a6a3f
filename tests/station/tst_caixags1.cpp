// The demo box's GS1-128 codes read back from the label picture, on both engines: one box through the station on
// the demo's serial line, its label drawn as the printer prints it and every barcode decoded by zxing-cpp. The GS1
// codes carry what the box recorded: the product's GTIN, the net weight, the production and expiry dates, the box
// number.

#include "CaixaTeste.h"
#include "DadosCaixa.h"
#include "EstacaoTeste.h"
#include "LeituraCodigos.h"
#include "Query.h"
#include "RenderizadorZpl.h"
#include "TestPlant.h"

#include <QTest>

using namespace korva;
using namespace korva::test;

namespace {

QString aammdd(const QVariant &data)
{
    return db::Query::toDateTime(data).date().toString(QStringLiteral("yyMMdd"));
}

} // namespace

class TstCaixaGs1 : public QObject
{
    Q_OBJECT

    std::unique_ptr<TestPlant> plant;

private slots:
    void initTestCase_data() { addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = createPlant(db::Engine(engine), true);
        QVERIFY(plant);
        plant->bindDataBase();
    }
    void cleanup() { plant.reset(); }

    void codesCarryTheRecordedBox()
    {
        EstacaoSincrona estacao(5);
        const station::DadosCaixa caixa = estacao.ler(leitura(1002, 50101, 12, QStringLiteral("12345")));
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        const QByteArray zpl = estacao.impressora.impresso();

        db::Query gravada(plant->db);
        gravada << "SELECT p.gtin, l.peso, l.data_producao, l.data_validade, l.numero_caixa"
                << "  FROM korva_pcp.lote_entrada l JOIN korva_ven.produto p"
                << "    ON p.sequencial_produto = l.sequencial_produto"
                << " WHERE l.numero_caixa = :caixa";
        gravada.bind(QStringLiteral("caixa"), caixa.gravacao.numeroCaixa).exec();
        QVERIFY(gravada.next());
        const QString gtin = gravada.value(0).toString().rightJustified(14, QLatin1Char('0'));
        const QString peso
            = QString::number(qRound64(gravada.value(1).toDouble() * 1000)).rightJustified(6, QLatin1Char('0'));
        const QString producao = aammdd(gravada.value(2));
        const QString validade = aammdd(gravada.value(3));
        const QString numero = gravada.value(4).toString();
        QCOMPARE(gtin, QStringLiteral("97891200010021"));

        const QImage imagem = zpl::render(zpl, 8);
        QVERIFY(!imagem.isNull());
        QCOMPARE(codigosGs1(imagem),
            (QStringList { QStringLiteral("01") + gtin + QStringLiteral("3103") + peso + QStringLiteral("11") + producao
                    + QStringLiteral("17") + validade,
                QStringLiteral("21") + numero }));
        // Each code's human-readable line under it.
        const QString texto = QString::fromUtf8(zpl);
        QVERIFY2(texto.contains(QStringLiteral("^FD(01)") + gtin + QStringLiteral("(3103)") + peso
                     + QStringLiteral("(11)") + producao + QStringLiteral("(17)") + validade + QStringLiteral("^FS")),
            qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("^FD(21)") + numero + QStringLiteral("^FS")), qPrintable(texto));
    }
};

QTEST_MAIN(TstCaixaGs1)
#include "tst_caixags1.moc"
