#include "LinkMemoria.h"
#include "PacketFramer.h"

#include <QSignalSpy>
#include <QTest>

using korva::peripherals::LinkMemoria;
using korva::peripherals::PacketFramer;

class TestPacketFramer : public QObject
{
    Q_OBJECT

private slots:
    void pacotes_data();
    void pacotes();
    void pacoteGrandeDemaisSemFimEDescartado();
    void limpoNoMeioDoPedaco();
};

void TestPacketFramer::pacotes_data()
{
    QTest::addColumn<QString>("inicio");
    QTest::addColumn<QString>("fim");
    QTest::addColumn<QList<QByteArray>>("recebidos");
    QTest::addColumn<QStringList>("esperados");

    QTest::newRow("inicio e fim, um pacote")
        << "\x02"
        << "\x03" << QList<QByteArray> { "\x02S 012345\x03" } << QStringList { "S 012345" };
    QTest::newRow("lixo antes do inicio cai") << "\x02"
                                              << "\x03"
                                              << QList<QByteArray> { "lixo\x03\x02"
                                                                     "A\x03" }
                                              << QStringList { "A" };
    QTest::newRow("em pedacos, delimitadores partidos")
        << "<<"
        << ">>" << QList<QByteArray> { "xx<", "<abc>", ">yy<<d", "ef>>" } << QStringList { "abc", "def" };
    QTest::newRow("varios de uma vez") << ""
                                       << "\r\n"
                                       << QList<QByteArray> { "111\r\n222\r\n33" } << QStringList { "111", "222" };
    QTest::newRow("sem fim: o proximo inicio fecha") << "\x02"
                                                     << ""
                                                     << QList<QByteArray> { "\x02"
                                                                            "A\x02"
                                                                            "B",
                                                            "\x02" }
                                                     << QStringList { "A", "B" };
    QTest::newRow("sem delimitadores: cada bloco")
        << ""
        << "" << QList<QByteArray> { "ab", "cd" } << QStringList { "ab", "cd" };
    QTest::newRow("bytes latin-1") << ""
                                   << "\r" << QList<QByteArray> { "p\xe9\r" } << QStringList { QStringLiteral("pé") };
}

void TestPacketFramer::pacotes()
{
    QFETCH(QString, inicio);
    QFETCH(QString, fim);
    QFETCH(QList<QByteArray>, recebidos);
    QFETCH(QStringList, esperados);

    // Through a link, as a port delivers its data.
    LinkMemoria link;
    QVERIFY(link.abrir());
    PacketFramer framer;
    framer.setInicio(inicio);
    framer.setFim(fim);
    framer.anexar(&link);
    QStringList obtidos;
    connect(&framer, &PacketFramer::pacote, this, [&](const QString &texto) { obtidos << texto; });
    for (const QByteArray &dados : std::as_const(recebidos))
        link.alimentar(dados);
    QCOMPARE(obtidos, esperados);
}

void TestPacketFramer::pacoteGrandeDemaisSemFimEDescartado()
{
    PacketFramer framer;
    framer.setFim(QStringLiteral("\r"));
    QSignalSpy pacotes(&framer, &PacketFramer::pacote);
    framer.receber(QByteArray(PacketFramer::TamanhoMaximo + 1, 'x'));
    framer.receber("ok\r");
    QCOMPARE(pacotes.count(), 1);
    QCOMPARE(pacotes.at(0).at(0).toString(), QStringLiteral("ok"));
}

// A handler that clears the framer (a box is in hand: the texts read meanwhile go) gets no packet cut before that
// from the same chunk; what comes later is framed as usual.
void TestPacketFramer::limpoNoMeioDoPedaco()
{
    PacketFramer framer;
    framer.setFim(QStringLiteral("\r"));
    QStringList obtidos;
    connect(&framer, &PacketFramer::pacote, this, [&](const QString &texto) {
        obtidos << texto;
        if (texto == QLatin1String("A"))
            framer.limpar();
    });
    framer.receber("A\rB\rC");
    framer.receber("D\rE\r");
    QCOMPARE(obtidos, (QStringList { "A", "D", "E" }));
}

QTEST_GUILESS_MAIN(TestPacketFramer)
#include "tst_PacketFramer.moc"
