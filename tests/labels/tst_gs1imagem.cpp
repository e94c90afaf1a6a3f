// The ^BC field data of GS1 elements as a printer draws it: each kind of element (digits only, a lot in subset B
// and back to C, FNC1 after a variable-length element, GS1's punctuation with ">" written ">0", an SSCC) drawn by the
// ZPL renderer and read back by zxing-cpp as the GS1 data a scanner transmits.

#include "Gs1.h"
#include "LeituraCodigos.h"
#include "RenderizadorZpl.h"

#include <QTest>

using namespace korva::labels;

using Elementos = QList<ElementoGs1>;
Q_DECLARE_METATYPE(Elementos)

class TestGs1Imagem : public QObject
{
    Q_OBJECT
private slots:
    void fieldDataReadsBack_data()
    {
        QTest::addColumn<Elementos>("elementos");
        QTest::addColumn<QString>("lido");
        const ElementoGs1 gtin { QStringLiteral("01"), QStringLiteral("97891200010021") };
        QTest::newRow("digits only") << Elementos { gtin, { QStringLiteral("3103"), QStringLiteral("015000") },
            { QStringLiteral("11"), QStringLiteral("261218") }, { QStringLiteral("17"), QStringLiteral("270117") } }
                                     << "0197891200010021310301500011261218"
                                        "17270117";
        QTest::newRow("lot in subset B, serial of odd digits") << Elementos { gtin,
            { QStringLiteral("10"), QStringLiteral("L12A") }, { QStringLiteral("21"), QStringLiteral("00000042007") } }
                                                               << "0197891200010021"
                                                                  "10L12A\x1d"
                                                                  "2100000042007";
        QTest::newRow("numeric lot, separator in subset C")
            << Elementos { { QStringLiteral("10"), QStringLiteral("1234") },
                   { QStringLiteral("3303"), QStringLiteral("012796") } }
            << "101234\x1d"
               "3303012796";
        QTest::newRow("every punctuation GS1 allows")
            << Elementos { { QStringLiteral("10"), QStringLiteral("!\"%&'()*+,-./:;<=>?_") },
                   { QStringLiteral("21"), QStringLiteral("aZ9") } }
            << "10!\"%&'()*+,-./:;<=>?_\x1d"
               "21aZ9";
        QTest::newRow("SSCC") << Elementos { { QStringLiteral("00"), QStringLiteral("078912000000420070") } }
                              << "00078912000000420070";
    }
    void fieldDataReadsBack()
    {
        QFETCH(Elementos, elementos);
        QFETCH(QString, lido);
        for (const ElementoGs1 &e : elementos)
            QVERIFY2(MotivoGs1(e).isEmpty(), qPrintable(MotivoGs1(e)));
        const QByteArray zpl = "^XA^FO40,40^BY2^BCN,100,N,N,N^FD" + CampoBCGs1(elementos).toUtf8() + "^FS^XZ";
        const QImage imagem = korva::zpl::render(zpl, 8);
        QVERIFY(!imagem.isNull());
        QCOMPARE(korva::test::codigosGs1(imagem), QStringList { lido });
    }
};

QTEST_MAIN(TestGs1Imagem)
#include "tst_gs1imagem.moc"
