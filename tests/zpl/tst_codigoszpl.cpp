// Every barcode of every corpus label and demo layout, as our picture draws it, read back by zxing-cpp: its format
// and its data must be those of the ^FD, GS1-128 (FNC1 first) included. A second table turns and moves codes.

#define ZX_USE_UTF8
#include "AnalisadorZpl.h"
#include "CorpusZpl.h"
#include "DesenhistaZpl.h"
#include "InterpretadorZpl.h"

#include <ZXing/ReadBarcode.h>

#include <QPainter>
#include <QPolygon>
#include <QTest>

using namespace korva::zpl;

namespace {

// Each code read alone from its own part of the picture, with a quiet zone around it: zxing-cpp 1.4 asserts when it
// compares several linear results of one picture (Result::operator==, "lineCount() == 1").
QStringList lerCodigos(const QByteArray &zpl, int dpmm)
{
    const InterpretacaoZpl interpretacao = interpretarZpl(analisarZpl(zpl));
    if (interpretacao.etiquetas.size() != 1)
        qFatal("one label expected");
    const EtiquetaZpl &etiqueta = interpretacao.etiquetas[0];
    QList<QRect> areas;
    QStringList avisos;
    const QImage imagem = desenharEtiqueta(etiqueta, dpmm, &avisos, 40'000'000, &areas);
    if (!avisos.isEmpty() || !interpretacao.avisos.isEmpty())
        qFatal("%s", qPrintable((avisos + interpretacao.avisos).join('\n')));
    ZXing::DecodeHints dicas;
    dicas.setTryHarder(true);
    dicas.setTryRotate(true);
    QStringList lidos;
    for (qsizetype i = 0; i < etiqueta.elementos.size(); ++i) {
        if (etiqueta.elementos[i].tipo != ElementoZpl::Codigo)
            continue;
        const QRect area = areas[i];
        QImage recorte(area.size() + QSize(80, 80), QImage::Format_Grayscale8);
        recorte.fill(255);
        QPainter(&recorte).drawImage(QPoint(40, 40), imagem, area);
        const ZXing::ImageView vista(recorte.constBits(), recorte.width(), recorte.height(), ZXing::ImageFormat::Lum,
            int(recorte.bytesPerLine()));
        const ZXing::Result r = ZXing::ReadBarcode(vista, dicas);
        QString texto = QString::fromStdString(r.text());
        if (r.symbologyIdentifier() == "]C1")
            texto.prepend(QLatin1String("]C1"));
        lidos.append(r.isValid() ? QString::fromStdString(ZXing::ToString(r.format())) + u' ' + texto
                                 : QStringLiteral("ilegível em %1,%2").arg(area.x()).arg(area.y()));
    }
    lidos.sort();
    return lidos;
}

} // namespace

class TstCodigosZpl : public QObject
{
    Q_OBJECT

private slots:
    void corpusEDemo_data()
    {
        QTest::addColumn<QByteArray>("zpl");
        QTest::addColumn<int>("dpmm");
        QTest::addColumn<QStringList>("esperado");
        for (const RotuloTeste &r : rotulosTeste()) {
            if (r.codigos.isEmpty())
                continue;
            QStringList esperado;
            for (const auto &[formato, texto] : r.codigos)
                esperado.append(formato + u' ' + texto);
            esperado.sort();
            QTest::newRow(qPrintable(r.nome)) << r.zpl << r.dpmm << esperado;
        }
    }

    void corpusEDemo()
    {
        QFETCH(QByteArray, zpl);
        QFETCH(int, dpmm);
        QFETCH(QStringList, esperado);
        QCOMPARE(lerCodigos(zpl, dpmm), esperado);
    }

    void giradosEModulos_data()
    {
        QTest::addColumn<QByteArray>("campo");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("128 R módulo 1") << QByteArray("^BY1^BCR,80^FDABC-1") << QStringLiteral("Code128 ABC-1");
        QTest::newRow("128 B módulo 4 FT")
            << QByteArray("^BY4^BCB,80^FD>;12345678") << QStringLiteral("Code128 12345678");
        QTest::newRow("128 U") << QByteArray("^BY2^BCN,80,Y,N,N,U^FD12345")
                               << QStringLiteral("Code128 ]C100000000000000123457");
        QTest::newRow("128 FNC1 em B") << QByteArray("^BY2^BCN,80^FD>8ABC>8DEF")
                                       << QStringLiteral("Code128 ]C1ABC\x1D"
                                                         "DEF");
        QTest::newRow("39 razão 2") << QByteArray("^BY2,2.0^B3I,N,80^FDR2") << QStringLiteral("Code39 R2");
        QTest::newRow("2de5 com dígito") << QByteArray("^BY2,2.5^B2N,80,Y,N,Y^FD123456")
                                         << QStringLiteral(
                                                "ITF 01234565") /* odd with its check digit: a zero in front */;
        QTest::newRow("QR M ampliado") << QByteArray("^BQN,2,8,M^FDMM,AKORVA") << QStringLiteral("QRCode KORVA");
        QTest::newRow("datamatrix R") << QByteArray("^BXR,6,200^FDcaixa 12") << QStringLiteral("DataMatrix caixa 12");
    }

    void giradosEModulos()
    {
        QFETCH(QByteArray, campo);
        QFETCH(QString, esperado);
        const QByteArray origem = campo.contains("^BCB") ? "^FT200,450" : "^FO200,150";
        QCOMPARE(lerCodigos("^XA^PW800^LL600" + origem + campo + "^FS^XZ", 8), QStringList { esperado });
    }
};

QTEST_MAIN(TstCodigosZpl)
#include "tst_codigoszpl.moc"
