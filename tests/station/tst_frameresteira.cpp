// Cutting a conveyor connection's bytes into its texts: line endings of any kind, texts merged or split by TCP,
// conveyors that send no line ending at all, and a connection that closes mid-text.

#include "FramerEsteira.h"
#include "LinkMemoria.h"

#include <QSignalSpy>
#include <QTest>

using namespace korva::station;
using korva::peripherals::LinkMemoria;

using Pedacos = QList<QByteArray>;

class TstFramerEsteira : public QObject
{
    Q_OBJECT

private slots:
    void cortes_data()
    {
        QTest::addColumn<Pedacos>("pedacos");
        QTest::addColumn<QStringList>("textos");
        QTest::addColumn<QString>("resto");

        QTest::newRow("two texts in one segment, CR LF")
            << Pedacos { "A1\r\nB2\r\n" } << QStringList { "A1", "B2" } << QString();
        QTest::newRow("LF alone") << Pedacos { "A1\nB2\n" } << QStringList { "A1", "B2" } << QString();
        QTest::newRow("CR alone") << Pedacos { "A1\rB2\r" } << QStringList { "A1", "B2" } << QString();
        QTest::newRow("one text split in two") << Pedacos { "A1 2", "3\r\n" } << QStringList { "A1 23" } << QString();
        QTest::newRow("CR LF split between segments")
            << Pedacos { "A1\r", "\nB2\r\n" } << QStringList { "A1", "B2" } << QString();
        QTest::newRow("blanks trimmed, blank lines dropped")
            << Pedacos { "  A1 \t\r\n\r\n \r\n" } << QStringList { "A1" } << QString();
        QTest::newRow("no line ending: held") << Pedacos { "NO LEIDO" } << QStringList() << QStringLiteral("NO LEIDO");
        QTest::newRow("a text and the start of the next")
            << Pedacos { "A1\r\nB" } << QStringList { "A1" } << QStringLiteral("B");
        QTest::newRow("Latin-1") << Pedacos { "comunica\xe7\xf5"
                                              "a\r\n" }
                                 << QStringList { QStringLiteral("comunicaçõa") } << QString();
        const QByteArray longo(CorteTextos::TamanhoMaximo + 10, 'x');
        QTest::newRow("a text that never ends is handed over at the bound")
            << Pedacos { longo } << QStringList { QString(CorteTextos::TamanhoMaximo, QLatin1Char('x')) }
            << QString(10, QLatin1Char('x'));
    }
    void cortes()
    {
        QFETCH(Pedacos, pedacos);
        QFETCH(QStringList, textos);
        QFETCH(QString, resto);
        CorteTextos corte;
        QStringList lidos;
        for (const QByteArray &pedaco : pedacos)
            lidos += corte.receber(pedaco);
        QCOMPARE(lidos, textos);
        QCOMPARE(corte.esvaziar(), resto);
        QVERIFY(!corte.pendente());
    }

    // Without line endings a pause ends the text; once the conveyor has shown line endings a partial text waits
    // for its ending; a connection that closes hands over what it left. Connections are framed apart.
    void pausasEConexoes()
    {
        LinkMemoria link;
        link.abrir();
        FramerEsteira framer;
        framer.anexar(&link);
        QSignalSpy textos(&framer, &FramerEsteira::textoRecebido);

        link.alimentar("NO ", 1);
        link.alimentar("LEIDO", 1);
        link.alimentar("B1", 2);
        QCOMPARE(textos.size(), 0);
        QTRY_COMPARE(textos.size(), 2);
        QCOMPARE(textos.at(0).at(0).toString(), QStringLiteral("NO LEIDO"));
        QCOMPARE(textos.at(1).at(0).toString(), QStringLiteral("B1"));
        QCOMPARE(textos.at(1).at(1).toULongLong(), 2u);

        link.alimentar("A1\r\nA", 3);
        QCOMPARE(textos.size(), 3);
        QTest::qWait(FramerEsteira::PausaRajada * 3);
        link.alimentar("2\r\n", 3);
        QCOMPARE(textos.size(), 4);
        QCOMPARE(textos.at(3).at(0).toString(), QStringLiteral("A2"));

        link.alimentar("A3", 3);
        emit link.conexaoEncerrada(3);
        QCOMPARE(textos.size(), 5);
        QCOMPARE(textos.at(4).at(0).toString(), QStringLiteral("A3"));
    }
};

QTEST_GUILESS_MAIN(TstFramerEsteira)
#include "tst_frameresteira.moc"
