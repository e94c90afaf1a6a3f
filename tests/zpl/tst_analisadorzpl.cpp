// The parser alone: where each command starts, how far its parameters reach, and the cases where a naive split at
// every prefix goes wrong (a tilde in field data, binary graphics, changed prefixes, line breaks).

#include "AnalisadorZpl.h"

#include <QTest>

using namespace korva::zpl;

class TstAnalisadorZpl : public QObject
{
    Q_OBJECT

private slots:
    void comandos_data()
    {
        QTest::addColumn<QByteArray>("texto");
        QTest::addColumn<QByteArrayList>("esperado"); // "name|parameters@position"

        QTest::newRow("campo") << QByteArray("^XA^FO30,40^A0N,34,30^FDOlá^FS^XZ")
                               << QByteArrayList { "^XA|@0", "^FO|30,40@3", "^A|0N,34,30@11", "^FD|Olá@21", "^FS|@28",
                                      "^XZ|@31" };
        QTest::newRow("lixo antes e quebras")
            << QByteArray("lixo\r\n^XA\r\n^F\nO1,\r\n2^XZ") << QByteArrayList { "^XA|@6", "^FO|1,2@11", "^XZ|@20" };
        QTest::newRow("til e vírgula nos dados")
            << QByteArray("^FDa~b,c^FS~JA") << QByteArrayList { "^FD|a~b,c@0", "^FS|@8", "~JA|@11" };
        QTest::newRow("fonte por nome e minúsculas")
            << QByteArray("^a@N,20,20,E:ARIAL.TTF^fs") << QByteArrayList { "^A@|N,20,20,E:ARIAL.TTF@0", "^FS|@22" };
        QTest::newRow("gráfico binário com prefixos")
            << QByteArray("^GFB,4,4,1,^~\r\n^FS") << QByteArrayList { "^GF|B,4,4,1,^~\r\n@0", "^FS|@15" };
        QTest::newRow("gráfico binário que mente")
            << QByteArray("^GFB,999,999,1,ab") << QByteArrayList { "^GF|B,999,999,1,ab@0" };
        QTest::newRow("prefixo trocado") << QByteArray("^CC+^FO1,1+FDx^FS+XZ")
                                         << QByteArrayList { "^CC|+@0", "^FD|x^FS@10", "^XZ|@17" };
        QTest::newRow("til trocado") << QByteArray("~CT#^XA#JA~X")
                                     << QByteArrayList { "~CT|#@0", "^XA|@4", "~JA|~X@7" };
        QTest::newRow("prefixo no fim") << QByteArray("^XA^") << QByteArrayList { "^XA|@0", "^|@3" };
    }

    void comandos()
    {
        QFETCH(QByteArray, texto);
        QFETCH(QByteArrayList, esperado);
        QByteArrayList obtido;
        for (const ComandoZpl &c : analisarZpl(texto))
            obtido.append(c.nome + '|' + c.parametros + '@' + QByteArray::number(c.posicao));
        QCOMPARE(obtido, esperado);
    }

    void parametrosVaziosContam()
    {
        QCOMPARE(dividirParametros("N,,Y"), (QList<QByteArray> { "N", "", "Y" }));
        QCOMPARE(dividirParametros(""), (QList<QByteArray> { "" }));
        // The last part keeps its commas: a ^GF's data or a ^FD's text.
        QCOMPARE(dividirParametros("A,1,2,a,b", 4), (QList<QByteArray> { "A", "1", "2", "a,b" }));
    }
};

QTEST_APPLESS_MAIN(TstAnalisadorZpl)
#include "tst_analisadorzpl.moc"
