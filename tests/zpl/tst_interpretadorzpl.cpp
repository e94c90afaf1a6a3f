// The interpreter alone, from ZPL text to elements: the state a printer keeps between fields and labels, text
// encodings, graphics in every form, and labels that lie about their sizes.

#include "AnalisadorZpl.h"
#include "GraficoZpl.h"
#include "InterpretadorZpl.h"

#include <QTest>

using namespace korva::zpl;

namespace {

InterpretacaoZpl interpretar(const QByteArray &zpl, const LimitesZpl &limites = {})
{
    return interpretarZpl(analisarZpl(zpl), limites);
}

ElementoZpl unico(const QByteArray &zpl)
{
    const InterpretacaoZpl r = interpretar(zpl);
    if (r.etiquetas.size() != 1 || r.etiquetas[0].elementos.size() != 1)
        qFatal("expected one label with one element: %s", zpl.constData());
    return r.etiquetas[0].elementos[0];
}

QByteArray z64(const QByteArray &bits)
{
    QByteArray comprimido = qCompress(bits).mid(4); // qCompress puts the size before the zlib stream
    const QByteArray texto = comprimido.toBase64();
    return ":Z64:" + texto + ':' + QByteArray::number(crcGrafico(texto), 16).rightJustified(4, '0').toUpper();
}

} // namespace

class TstInterpretadorZpl : public QObject
{
    Q_OBJECT

private slots:
    void estadoEntreCamposEEtiquetas()
    {
        const InterpretacaoZpl r = interpretar("^XA^LH10,20^LS4^CFB^BY3^PW400^LL300^PQ2"
                                               "^FO5,6^FDa^FS^FT7,8^A0R,40,30^FDb^FS^XZ"
                                               "^XA^FO0,0^FDc^FS^FO1,1^BCN,50^FD12^FS^XZ");
        QCOMPARE(r.etiquetas.size(), 2);
        const EtiquetaZpl &primeira = r.etiquetas[0];
        QCOMPARE(primeira.largura, 400);
        QCOMPARE(primeira.altura, 300);
        QCOMPARE(primeira.copias, 2);
        const ElementoZpl &a = primeira.elementos[0];
        QCOMPARE(QPoint(a.x, a.y), QPoint(10 + 5 - 4, 20 + 6));
        QCOMPARE(a.base, false);
        QCOMPARE(a.fonte.nome, 'B');
        QCOMPARE(QSize(a.fonte.largura, a.fonte.altura), QSize(7, 11));
        const ElementoZpl &b = primeira.elementos[1];
        QCOMPARE(b.base, true);
        QCOMPARE(b.orientacao, Orientacao::Girada90);
        QCOMPARE(QSize(b.fonte.largura, b.fonte.altura), QSize(30, 40));
        // Home, default font, width and module width are the printer's: the next label keeps them; copies do not.
        const EtiquetaZpl &segunda = r.etiquetas[1];
        QCOMPARE(segunda.copias, 1);
        QCOMPARE(segunda.largura, 400);
        QCOMPARE(QPoint(segunda.elementos[0].x, segunda.elementos[0].y), QPoint(6, 20));
        QCOMPARE(segunda.elementos[0].fonte.nome, 'B');
        QCOMPARE(segunda.elementos[1].simbolo.modulo, 3);
        QCOMPARE(segunda.elementos[1].simbolo.tamanho.height(), 50);
    }

    void fontesDeMapaAmpliamPorCelulas_data()
    {
        QTest::addColumn<QByteArray>("comando");
        QTest::addColumn<QSize>("celula"); // width x height in dots
        QTest::newRow("A sem tamanho") << QByteArray("^AAN") << QSize(5, 9);
        QTest::newRow("D arredonda para a célula") << QByteArray("^ADN,36,20") << QSize(20, 36);
        QTest::newRow("E só altura") << QByteArray("^AEN,60") << QSize(30, 56);
        QTest::newRow("0 só altura") << QByteArray("^A0N,50") << QSize(50, 50);
        QTest::newRow("fonte carregada vira 0") << QByteArray("^AZN,20,10") << QSize(10, 20);
    }

    void fontesDeMapaAmpliamPorCelulas()
    {
        QFETCH(QByteArray, comando);
        QFETCH(QSize, celula);
        const ElementoZpl e = unico("^XA^FO0,0" + comando + "^FDx^FS^XZ");
        QCOMPARE(QSize(e.fonte.largura, e.fonte.altura), celula);
    }

    void textoConformeCodificacaoEFh_data()
    {
        QTest::addColumn<QByteArray>("zpl");
        QTest::addColumn<QString>("texto");
        QTest::newRow("CI28") << QByteArray("^CI28^FDPeças^FS") << QStringLiteral("Peças");
        QTest::newRow("CI27") << QByteArray("^CI27^FD\x80 Pe\xe7"
                                            "as^FS")
                              << QStringLiteral("€ Peças");
        QTest::newRow("CI0") << QByteArray("^CI0^FDPe\xe7"
                                           "as^FS")
                             << QStringLiteral("Peças");
        QTest::newRow("FH UTF-8") << QByteArray("^CI28^FH^FDPe_C3_A7as_5F^FS") << QStringLiteral("Peças_");
        QTest::newRow("FH outro indicador") << QByteArray("^FH\\^FD\\41_41\\4^FS") << QStringLiteral("A_41\\4");
    }

    void textoConformeCodificacaoEFh()
    {
        QFETCH(QByteArray, zpl);
        QFETCH(QString, texto);
        QCOMPARE(unico("^XA^FO0,0" + zpl + "^XZ").texto, texto);
    }

    void blocoEFormas()
    {
        const ElementoZpl bloco = unico("^XA^FO0,0^FB500,3,4,C,10^FDx^FS^XZ");
        QVERIFY(bloco.bloco);
        QCOMPARE(bloco.bloco->largura, 500);
        QCOMPARE(bloco.bloco->linhas, 3);
        QCOMPARE(bloco.bloco->espaco, 4);
        QCOMPARE(bloco.bloco->justificacao, 'C');
        QCOMPARE(bloco.bloco->recuo, 10);
        // A box narrower than its line is as wide as its line; a field's ^FR reaches its shapes too.
        const ElementoZpl caixa = unico("^XA^FO1,2^FR^GB3,100,8,W,9^FS^XZ");
        QCOMPARE(caixa.tipo, ElementoZpl::Caixa);
        QCOMPARE(QSize(caixa.largura, caixa.altura), QSize(8, 100));
        QVERIFY(caixa.branco);
        QVERIFY(caixa.reverso);
        QCOMPARE(caixa.arredondamento, 8);
        const ElementoZpl diagonal = unico("^XA^FO0,0^GD50,60,3,B,L^FS^XZ");
        QCOMPARE(diagonal.tipo, ElementoZpl::Diagonal);
        QVERIFY(diagonal.esquerda);
    }

    void comandosSemDesenhoEDesconhecidos()
    {
        const InterpretacaoZpl r = interpretar("~JA^XA^MMT^PR4^ZZ1^FO0,0^FDa^FS^ZZ2^QQ^XZ");
        QCOMPARE(r.desconhecidos, (QStringList { "^ZZ", "^QQ" }));
        QCOMPARE(r.etiquetas.size(), 1);
        QCOMPARE(r.etiquetas[0].elementos.size(), 1);
    }

    void graficos_data()
    {
        QTest::addColumn<QByteArray>("zpl");
        QTest::addColumn<QSize>("tamanho"); // invalid: refused
        QTest::addColumn<QString>("aviso"); // part of the warning, empty: none

        QTest::newRow("hex") << QByteArray("^GFA,4,4,2,FF00C003") << QSize(16, 2) << QString();
        QTest::newRow("hex comprimido") << QByteArray("^GFA,6,6,2,JF0,:!") << QSize(16, 3) << QString();
        QTest::newRow("Z64") << QByteArray("^GFA,8,8,2," + z64(QByteArray("\xff\x00\x0f\xf0\xaa\x55\x01\x80", 8)))
                             << QSize(16, 4) << QString();
        QTest::newRow("B64") << QByteArray("^GFA,2,2,1,:B64:/wA=:") + QByteArray::number(crcGrafico("/wA="), 16)
                             << QSize(8, 2) << QString();
        QTest::newRow("CRC errado") << QByteArray("^GFA,2,2,1,:B64:/wA=:0000") << QSize() << QStringLiteral("CRC");
        QTest::newRow("contagem que mente")
            << QByteArray("^GFA,40000,40000,100,FFFF") << QSize(800, 1) << QStringLiteral("100 de 40000");
        QTest::newRow("binário") << QByteArray("^GFB,2,2,1,\xff\x81") << QSize(8, 2) << QString();
        QTest::newRow("grande demais") << QByteArray("^GFA,999999999,999999999,30,FF") << QSize()
                                       << QStringLiteral("recusado");
        QTest::newRow("z64 bomba") << QByteArray("^GFA,100,100,10," + z64(QByteArray(1 << 20, '\0'))) << QSize(80, 10)
                                   << QString();
    }

    void graficos()
    {
        QFETCH(QByteArray, zpl);
        QFETCH(QSize, tamanho);
        QFETCH(QString, aviso);
        const InterpretacaoZpl r = interpretar("^XA^FO10,10" + zpl + "^FS^XZ");
        const QList<ElementoZpl> &elementos = r.etiquetas.value(0).elementos;
        if (!tamanho.isValid()) {
            QVERIFY(elementos.isEmpty());
        } else {
            QCOMPARE(elementos.size(), 1);
            QCOMPARE(elementos[0].imagem.size(), tamanho);
        }
        if (aviso.isEmpty())
            QVERIFY2(r.avisos.isEmpty(), qPrintable(r.avisos.join('\n')));
        else
            QVERIFY2(r.avisos.join('\n').contains(aviso), qPrintable(r.avisos.join('\n')));
    }

    void bitsDoGraficoHex()
    {
        const ElementoZpl e = unico("^XA^FO0,0^GFA,4,4,2,8001,^FS^XZ");
        QCOMPARE(e.imagem.pixelIndex(0, 0), 1);
        QCOMPARE(e.imagem.pixelIndex(1, 0), 0);
        QCOMPARE(e.imagem.pixelIndex(15, 0), 1);
        QCOMPARE(e.imagem.pixelIndex(0, 1), 0); // ',' filled the second row with white
    }

    void graficoGuardadoERechamado()
    {
        const InterpretacaoZpl r = interpretar("~DGR:LOGO.GRF,2,1,F0F0^XA^FO5,5^XGR:LOGO.GRF,3,2^FS^XGNADA^FS^XZ");
        QCOMPARE(r.etiquetas[0].elementos.size(), 1);
        const ElementoZpl &e = r.etiquetas[0].elementos[0];
        QCOMPARE(e.imagem.size(), QSize(8, 2));
        QCOMPARE(QSize(e.ampliacaoX, e.ampliacaoY), QSize(3, 2));
        QVERIFY(r.avisos.join('\n').contains("NADA.GRF"));
        // Stored graphics share one bounded memory: the one past it is refused.
        LimitesZpl limites;
        limites.maximoGraficos = 64;
        const InterpretacaoZpl cheia = interpretar(
            "~DGA,32,4," + QByteArray(64, 'F') + "~DGB,32,4," + QByteArray(64, 'F') + "~DGC,32,4,FF", limites);
        QVERIFY(cheia.avisos.join('\n').contains("recusado"));
    }

    void tamanhosAbsurdosLimitados()
    {
        LimitesZpl limites;
        limites.maximoElementos = 50;
        QByteArray muitos = "^XA^PW100000^LL-5^FO99999,99999^GB100000,100000,100000^FS";
        for (int i = 0; i < 100; ++i)
            muitos += "^FO1,1^FDx^FS";
        const InterpretacaoZpl r = interpretar(muitos + "^FB100,100000^FDx^FS^XZ", limites);
        const EtiquetaZpl &e = r.etiquetas[0];
        QCOMPARE(e.largura, 32000);
        QCOMPARE(e.altura, 1);
        QCOMPARE(e.elementos.size(), 50);
        QCOMPARE(e.elementos[0].largura, 32000);
        QVERIFY(r.avisos.join('\n').contains("elementos demais"));
    }
};

QTEST_APPLESS_MAIN(TstInterpretadorZpl)
#include "tst_interpretadorzpl.moc"
