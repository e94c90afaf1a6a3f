// The network relay between two peers on real loopback sockets: forwards both ways, holds everything while silent
// (no byte through, no connection closed) and lets it go once normal, keeps the order of a slow link, and a cut
// closes both sides and refuses new connections until normal; a stopped target is refused at the relay's port.

#include "ReleRede.h"

#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace korva::sim;

namespace {

// The target: takes one connection and keeps what it receives.
struct Alvo
{
    QTcpServer servidor;
    QTcpSocket *conexao = nullptr;
    QByteArray recebido;

    Alvo()
    {
        servidor.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&servidor, &QTcpServer::newConnection, [this] {
            conexao = servidor.nextPendingConnection();
            QObject::connect(conexao, &QTcpSocket::readyRead, [this] { recebido += conexao->readAll(); });
        });
    }
};

} // namespace

class TestReleRede : public QObject
{
    Q_OBJECT

private slots:
    void silencioRetemEDepoisEntrega()
    {
        Alvo alvo;
        ReleRede rele(QStringLiteral("127.0.0.1"), alvo.servidor.serverPort());
        QVERIFY(rele.ouvir());
        QTcpSocket cliente;
        QByteArray deVolta;
        connect(&cliente, &QTcpSocket::readyRead, [&] { deVolta += cliente.readAll(); });
        cliente.connectToHost(QHostAddress::LocalHost, rele.porta());
        QTRY_VERIFY(alvo.conexao);
        cliente.write("SELECT 1");
        QTRY_COMPARE(alvo.recebido, QByteArray("SELECT 1"));
        alvo.conexao->write("1 row");
        QTRY_COMPARE(deVolta, QByteArray("1 row"));

        rele.silencio();
        cliente.write("COMMIT");
        alvo.conexao->write("late");
        QTRY_COMPARE(rele.retidos(), qint64(10));
        // Closing one side is not heard on the other while the network is silent.
        alvo.conexao->disconnectFromHost();
        QTest::qWait(200);
        QCOMPARE(alvo.recebido, QByteArray("SELECT 1"));
        QCOMPARE(deVolta, QByteArray("1 row"));
        QCOMPARE(cliente.state(), QAbstractSocket::ConnectedState);

        rele.normal();
        QTRY_COMPARE(deVolta, QByteArray("1 rowlate"));
        QTRY_COMPARE(cliente.state(), QAbstractSocket::UnconnectedState);
    }

    void conexaoAbertaEmSilencioChegaDepois()
    {
        Alvo alvo;
        ReleRede rele(QStringLiteral("127.0.0.1"), alvo.servidor.serverPort());
        QVERIFY(rele.ouvir());
        QCOMPARE(rele.comando(QStringLiteral("silencio")), QString());
        QTcpSocket cliente;
        cliente.connectToHost(QHostAddress::LocalHost, rele.porta());
        cliente.write("job");
        cliente.disconnectFromHost();
        QTest::qWait(200);
        QVERIFY(!alvo.conexao);
        rele.normal();
        QTRY_COMPARE(alvo.recebido, QByteArray("job"));
        QTRY_COMPARE(alvo.conexao->state(), QAbstractSocket::UnconnectedState);
    }

    void lentoGuardaAOrdem()
    {
        Alvo alvo;
        ReleRede rele(QStringLiteral("127.0.0.1"), alvo.servidor.serverPort());
        QVERIFY(rele.ouvir());
        QCOMPARE(rele.comando(QStringLiteral("lento 300")), QString());
        QTcpSocket cliente;
        cliente.connectToHost(QHostAddress::LocalHost, rele.porta());
        QTRY_VERIFY(alvo.conexao);
        cliente.write("a");
        QTRY_COMPARE(rele.retidos(), qint64(1));
        // Back to normal while a chunk is delayed: the next one does not overtake it.
        rele.normal();
        cliente.write("b");
        QTRY_COMPARE(alvo.recebido, QByteArray("ab"));
    }

    void cortaFechaOsDoisLadosERecusaNovas()
    {
        Alvo alvo;
        ReleRede rele(QStringLiteral("127.0.0.1"), alvo.servidor.serverPort());
        QVERIFY(rele.ouvir());
        QTcpSocket cliente;
        cliente.connectToHost(QHostAddress::LocalHost, rele.porta());
        QTRY_VERIFY(alvo.conexao);
        rele.corta();
        QTRY_COMPARE(cliente.state(), QAbstractSocket::UnconnectedState);
        QTRY_COMPARE(alvo.conexao->state(), QAbstractSocket::UnconnectedState);

        QTcpSocket outro;
        QSignalSpy recusa(&outro, &QTcpSocket::errorOccurred);
        outro.connectToHost(QHostAddress::LocalHost, rele.porta());
        QTRY_COMPARE(recusa.size(), 1);
        QCOMPARE(outro.error(), QAbstractSocket::ConnectionRefusedError);

        rele.normal();
        alvo.conexao = nullptr;
        outro.connectToHost(QHostAddress::LocalHost, rele.porta());
        QTRY_VERIFY(alvo.conexao);
        outro.write("again");
        QTRY_COMPARE(alvo.recebido, QByteArray("again"));
    }

    // A stopped target is a refusal at the relay's port too (a client with a list of servers then tries the next),
    // until the target listens again.
    void alvoParadoRecusaAteVoltar()
    {
        Alvo alvo;
        const quint16 portaAlvo = alvo.servidor.serverPort();
        ReleRede rele(QStringLiteral("127.0.0.1"), portaAlvo);
        QVERIFY(rele.ouvir());
        QTcpSocket primeiro;
        primeiro.connectToHost(QHostAddress::LocalHost, rele.porta());
        QTRY_VERIFY(alvo.conexao);
        alvo.servidor.close();
        const auto recusado = [&] {
            QTcpSocket outro;
            outro.connectToHost(QHostAddress::LocalHost, rele.porta());
            QDeadlineTimer prazo(5000);
            while (outro.state() != QAbstractSocket::UnconnectedState
                && outro.state() != QAbstractSocket::ConnectedState && !prazo.hasExpired())
                QTest::qWait(20);
            // A connection the relay cannot forward is closed soon after it is taken.
            if (outro.state() == QAbstractSocket::ConnectedState)
                QTest::qWait(300);
            return outro.state() == QAbstractSocket::UnconnectedState
                && outro.error() == QAbstractSocket::ConnectionRefusedError;
        };
        QTRY_VERIFY(recusado());
        QVERIFY(alvo.servidor.listen(QHostAddress::LocalHost, portaAlvo));
        QTRY_VERIFY(!recusado());
        QTcpSocket depois;
        depois.connectToHost(QHostAddress::LocalHost, rele.porta());
        depois.write("back");
        QTRY_COMPARE(alvo.recebido, QByteArray("back"));
    }

    void comandoMalFormadoDizPorque_data()
    {
        QTest::addColumn<QString>("linha");
        QTest::newRow("unknown") << QStringLiteral("desliga");
        QTest::newRow("slow without delay") << QStringLiteral("lento");
        QTest::newRow("slow with a word") << QStringLiteral("lento muito");
        QTest::newRow("negative delay") << QStringLiteral("lento -5");
        QTest::newRow("silence with a value") << QStringLiteral("silencio 3");
    }
    void comandoMalFormadoDizPorque()
    {
        QFETCH(QString, linha);
        ReleRede rele(QStringLiteral("127.0.0.1"), 1);
        QVERIFY(!rele.comando(linha).isEmpty());
        QCOMPARE(rele.modo(), ReleRede::Normal);
    }
};

QTEST_GUILESS_MAIN(TestReleRede)
#include "tst_ReleRede.moc"
