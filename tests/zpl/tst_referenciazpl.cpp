// Our pictures against an independent renderer: zpl-renderer-js (zebrash in WebAssembly, pinned by
// referencia/package-lock.json, installed by scripts/npm-install.sh) draws every corpus label and demo layout at
// the same size and density. The measure, per label: dots black in one picture with no black dot of the other
// within a quarter of a millimetre (2 dots at 8 dots per millimetre, 3 at 12, 6 at 24; a square neighbourhood),
// over the black dots of both. Bars, boxes, graphics and positions match
// almost exactly; what remains is letter shapes (the two renderers draw different fonts in the same cells) and
// the edges of curves, so the tolerance is that of a text-heavy label.

#include "CorpusZpl.h"
#include "RenderizadorZpl.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace korva::zpl;

namespace {

constexpr double raioMm = 0.25;
constexpr double tolerancia = 0.12;

QImage preto(const QImage &imagem)
{
    QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < cinza.height(); ++y) {
        uchar *linha = cinza.scanLine(y);
        for (int x = 0; x < cinza.width(); ++x)
            linha[x] = linha[x] < 128 ? 1 : 0;
    }
    return cinza;
}

// Black dots within raio of each dot, by rows then columns (a square neighbourhood).
QImage dilatar(const QImage &bits, int raio)
{
    QImage linhas(bits.size(), QImage::Format_Grayscale8);
    linhas.fill(0);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (bits.constScanLine(y)[x])
                for (int d = qMax(0, x - raio); d <= qMin(bits.width() - 1, x + raio); ++d)
                    linhas.scanLine(y)[d] = 1;
    QImage saida(bits.size(), QImage::Format_Grayscale8);
    saida.fill(0);
    for (int y = 0; y < bits.height(); ++y)
        for (int x = 0; x < bits.width(); ++x)
            if (linhas.constScanLine(y)[x])
                for (int d = qMax(0, y - raio); d <= qMin(bits.height() - 1, y + raio); ++d)
                    saida.scanLine(d)[x] = 1;
    return saida;
}

struct Diferenca
{
    double parte = 1;
    QImage mapa; // black: both; red: ours alone; blue: theirs alone
};

Diferenca comparar(const QImage &nossa, const QImage &deles, int raio)
{
    const QImage a = preto(nossa), b = preto(deles);
    const QImage aa = dilatar(a, raio), bb = dilatar(b, raio);
    qlonglong pretos = 0, sozinhos = 0;
    Diferenca d;
    d.mapa = QImage(a.size(), QImage::Format_RGB32);
    d.mapa.fill(Qt::white);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const bool pa = a.constScanLine(y)[x], pb = b.constScanLine(y)[x];
            pretos += pa + pb;
            const bool soA = pa && !bb.constScanLine(y)[x];
            const bool soB = pb && !aa.constScanLine(y)[x];
            sozinhos += soA + soB;
            if (soA)
                d.mapa.setPixel(x, y, qRgb(220, 0, 0));
            else if (soB)
                d.mapa.setPixel(x, y, qRgb(0, 0, 220));
            else if (pa || pb)
                d.mapa.setPixel(x, y, qRgb(0, 0, 0));
        }
    d.parte = pretos ? double(sozinhos) / double(pretos) : 0;
    return d;
}

} // namespace

class TstReferenciaZpl : public QObject
{
    Q_OBJECT

    QDir pasta;
    QList<RotuloTeste> rotulos;
    QList<QImage> nossas;

private slots:
    void initTestCase()
    {
        const QString referencia = QStringLiteral(KORVA_ZPL_REFERENCIA);
        QVERIFY2(QFile::exists(referencia + QStringLiteral("/node_modules/zpl-renderer-js/package.json")),
            "zpl-renderer-js is not installed: run scripts/npm-install.sh tests/zpl/referencia (install-deps.sh does)");
        pasta.setPath(QDir::temp().filePath(QStringLiteral("korva-zpl-referencia")));
        QVERIFY(pasta.mkpath(QStringLiteral(".")));
        rotulos = rotulosTeste();
        QJsonArray pedidos;
        for (const RotuloTeste &r : std::as_const(rotulos)) {
            const QImage imagem = render(r.zpl, r.dpmm);
            QVERIFY(!imagem.isNull());
            nossas.append(imagem);
            QVERIFY(imagem.save(pasta.filePath(r.nome + QStringLiteral("-nossa.png"))));
            pedidos.append(QJsonObject { { "zpl", QString::fromUtf8(r.zpl) },
                { "larguraMm", imagem.width() / double(r.dpmm) }, { "alturaMm", imagem.height() / double(r.dpmm) },
                { "dpmm", r.dpmm }, { "saida", pasta.filePath(r.nome + QStringLiteral("-referencia.png")) } });
        }
        QProcess node;
        node.setWorkingDirectory(referencia);
        node.start(QStringLiteral("node"), { QStringLiteral("renderizar.js") });
        QVERIFY2(node.waitForStarted(30000), qPrintable(node.errorString()));
        node.write(QJsonDocument(pedidos).toJson(QJsonDocument::Compact));
        node.closeWriteChannel();
        QVERIFY2(node.waitForFinished(300000), "zpl-renderer-js did not finish");
        QVERIFY2(node.exitStatus() == QProcess::NormalExit && node.exitCode() == 0, node.readAllStandardError());
    }

    void mesmaEtiqueta_data()
    {
        QTest::addColumn<int>("indice");
        for (qsizetype i = 0; i < rotulos.size(); ++i)
            if (rotulos[i].comparavel)
                QTest::newRow(qPrintable(rotulos[i].nome)) << int(i);
    }

    void mesmaEtiqueta()
    {
        QFETCH(int, indice);
        const RotuloTeste &r = rotulos[indice];
        const QImage deles(pasta.filePath(r.nome + QStringLiteral("-referencia.png")));
        QVERIFY(!deles.isNull());
        QCOMPARE(deles.size(), nossas[indice].size());
        const int raio = qMax(1, qRound(raioMm * r.dpmm));
        const Diferenca d = comparar(nossas[indice], deles, raio);
        const QString mapa = pasta.filePath(r.nome + QStringLiteral("-diferenca.png"));
        d.mapa.save(mapa);
        qInfo("%s: %.1f %% of the black dots without a counterpart within %d dots (map: %s)", qPrintable(r.nome),
            d.parte * 100, raio, qPrintable(mapa));
        QVERIFY2(d.parte <= tolerancia, qPrintable(QStringLiteral("%1 %").arg(d.parte * 100, 0, 'f', 1)));
    }
};

QTEST_MAIN(TstReferenciaZpl)
#include "tst_referenciazpl.moc"
