// The drawer alone: elements placed and sized to the dot, reversed fields, turned labels, the label's size and its
// bounds, true-size PDF pages; and golden pictures of the corpus (KORVA_ATUALIZAR_GOLDEN=1 rewrites them).

#include "CorpusZpl.h"
#include "DesenhistaZpl.h"
#include "RenderizadorZpl.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace korva::zpl;

namespace {

bool preto(const QImage &imagem, int x, int y)
{
    return qGray(imagem.pixel(x, y)) < 128;
}

// The bounding box of the black dots.
QRect tinta(const QImage &imagem)
{
    QRect caixa;
    for (int y = 0; y < imagem.height(); ++y)
        for (int x = 0; x < imagem.width(); ++x)
            if (preto(imagem, x, y))
                caixa |= QRect(x, y, 1, 1);
    return caixa;
}

ElementoZpl caixa(int x, int y, int largura, int altura, int espessura)
{
    ElementoZpl e;
    e.tipo = ElementoZpl::Caixa;
    e.x = x;
    e.y = y;
    e.largura = largura;
    e.altura = altura;
    e.espessura = espessura;
    return e;
}

EtiquetaZpl etiqueta(QList<ElementoZpl> elementos, int largura = 200, int altura = 100)
{
    EtiquetaZpl e;
    e.largura = largura;
    e.altura = altura;
    e.elementos = std::move(elementos);
    return e;
}

} // namespace

class TstDesenhistaZpl : public QObject
{
    Q_OBJECT

private slots:
    void caixaNoPonto()
    {
        const QImage imagem = desenharEtiqueta(etiqueta({ caixa(10, 20, 30, 40, 5) }), 8);
        QCOMPARE(imagem.size(), QSize(200, 100));
        QCOMPARE(tinta(imagem), QRect(10, 20, 30, 40));
        QVERIFY(preto(imagem, 14, 30));
        QVERIFY(!preto(imagem, 15, 30)); // a line 5 dots thick, then the inside
        QVERIFY(!preto(imagem, 25, 40));
    }

    void origemNaBaseETamanhoDaTinta()
    {
        ElementoZpl base = caixa(10, 50, 20, 30, 30);
        base.base = true; // ^FT: bottom left
        QCOMPARE(tinta(desenharEtiqueta(etiqueta({ base }), 8)), QRect(10, 20, 20, 30));
    }

    void campoReversoInverte()
    {
        ElementoZpl reverso = caixa(20, 20, 40, 20, 20);
        reverso.reverso = true;
        const QImage imagem = desenharEtiqueta(etiqueta({ caixa(0, 0, 40, 60, 40), reverso }), 8);
        QVERIFY(preto(imagem, 10, 30)); // black, not under the reversed field
        QVERIFY(!preto(imagem, 30, 30)); // black under it: white
        QVERIFY(preto(imagem, 50, 30)); // white under it: black
        QVERIFY(!preto(imagem, 70, 30));
    }

    void etiquetaInvertidaGiraInteira()
    {
        EtiquetaZpl e = etiqueta({ caixa(0, 0, 10, 10, 10) });
        e.invertida = true;
        QCOMPARE(tinta(desenharEtiqueta(e, 8)), QRect(190, 90, 10, 10));
    }

    void textoGiradoFicaNoQuadranteDaOrigem_data()
    {
        QTest::addColumn<int>("orientacao");
        QTest::newRow("N") << int(Orientacao::Normal);
        QTest::newRow("R") << int(Orientacao::Girada90);
        QTest::newRow("I") << int(Orientacao::Invertida);
        QTest::newRow("B") << int(Orientacao::Girada270);
    }

    void textoGiradoFicaNoQuadranteDaOrigem()
    {
        QFETCH(int, orientacao);
        ElementoZpl texto;
        texto.tipo = ElementoZpl::Texto;
        texto.x = 100;
        texto.y = 100;
        texto.texto = QStringLiteral("HHHH");
        texto.fonte = FonteZpl { '0', 40, 40, 0 };
        texto.orientacao = Orientacao(orientacao);
        const QRect caixa = tinta(desenharEtiqueta(etiqueta({ texto }, 400, 400), 8));
        // ^FO names the top left of the turned field: every dot lies right of and below it, within the field.
        QVERIFY2(caixa.left() >= 100 && caixa.top() >= 100,
            qPrintable(QStringLiteral("%1,%2").arg(caixa.x()).arg(caixa.y())));
        const bool deitado = texto.orientacao == Orientacao::Normal || texto.orientacao == Orientacao::Invertida;
        QVERIFY((caixa.width() > caixa.height()) == deitado);
        QVERIFY(qMin(caixa.width(), caixa.height()) <= 40);
    }

    void tamanhoDaEtiqueta()
    {
        QCOMPARE(tamanhoEtiqueta(EtiquetaZpl {}, 8), QSize(813, 1219)); // 4 x 6 inches
        QCOMPARE(tamanhoEtiqueta(EtiquetaZpl {}, 24), QSize(2438, 3658));
        QStringList avisos;
        const QImage grande
            = desenharEtiqueta(etiqueta({ caixa(0, 0, 32000, 32000, 32000) }, 32000, 32000), 8, &avisos, 1'000'000);
        QCOMPARE(grande.size(), QSize(32000, 31));
        QVERIFY(avisos.join('\n').contains("cortada"));
        QCOMPARE(grande.dotsPerMeterX(), 8000);
    }

    void pdfEmTamanhoReal()
    {
        QTemporaryDir pasta;
        const RenderizacaoZpl r = renderizarZpl("^XA^PW800^LL400^FO10,10^GB100,100,100^FS^XZ^XA^PW800^LL400^PQ2^XZ", 8);
        QCOMPARE(r.copias, (QList<int> { 1, 2 }));
        QString erro;
        QVERIFY2(gravarRenderizacao(r, pasta.filePath("e.pdf"), &erro), qPrintable(erro));
        QFile pdf(pasta.filePath("e.pdf"));
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        const QString texto = QString::fromLatin1(pdf.readAll());
        // 100 x 50 mm in points, one page per label.
        static const QRegularExpression caixa(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
        QList<QSizeF> paginas;
        for (const QRegularExpressionMatch &m : caixa.globalMatch(texto))
            paginas.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
        QCOMPARE(paginas.size(), 2);
        QVERIFY2(qAbs(paginas[0].width() - 283.46) < 0.5 && qAbs(paginas[0].height() - 141.73) < 0.5,
            qPrintable(texto.mid(texto.indexOf("/MediaBox"), 40)));
        QVERIFY(gravarRenderizacao(r, pasta.filePath("e.png")));
        QCOMPARE(QImage(pasta.filePath("e.png")).size(), QSize(800, 400));
        QVERIFY(!gravarRenderizacao(renderizarZpl("^FDsem etiqueta", 8), pasta.filePath("v.png"), &erro));
        QVERIFY(!erro.isEmpty());
    }

    void imagensDeReferencia_data()
    {
        QTest::addColumn<QByteArray>("zpl");
        QTest::addColumn<int>("dpmm");
        QTest::addColumn<QString>("nome");
        for (const RotuloTeste &r : rotulosTeste())
            if (!r.nome.startsWith(QLatin1String("demo")) || r.dpmm == 8)
                QTest::newRow(qPrintable(r.nome)) << r.zpl << r.dpmm << r.nome;
    }

    void imagensDeReferencia()
    {
        QFETCH(QByteArray, zpl);
        QFETCH(int, dpmm);
        QFETCH(QString, nome);
        const QImage imagem = render(zpl, dpmm);
        const QString arquivo = QStringLiteral(KORVA_ZPL_GOLDEN "/") + nome + QStringLiteral(".png");
        if (qEnvironmentVariableIntValue("KORVA_ATUALIZAR_GOLDEN") == 1) {
            QVERIFY(imagem.save(arquivo));
            return;
        }
        const QImage golden(arquivo);
        QVERIFY2(!golden.isNull(), qPrintable(arquivo));
        QCOMPARE(imagem.size(), golden.size());
        qlonglong diferentes = 0;
        for (int y = 0; y < imagem.height(); ++y)
            for (int x = 0; x < imagem.width(); ++x)
                diferentes += preto(imagem, x, y) != preto(golden, x, y);
        if (diferentes > 0)
            imagem.save(QDir::temp().filePath(nome + QStringLiteral("-obtida.png")));
        QCOMPARE(diferentes, 0);
    }
};

QTEST_MAIN(TstDesenhistaZpl)
#include "tst_desenhistazpl.moc"
