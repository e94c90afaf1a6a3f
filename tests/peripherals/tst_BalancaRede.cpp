#include "DispositivosDeTeste.h"
#include "LinkTcpCliente.h"
#include "LinkTcpServidor.h"
#include "RotinasPeriferico.h"
#include "TBalanca.h"

#include <QHostAddress>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace korva::peripherals;
using korva::test::AvisosGravados;
using korva::test::Simulador;

namespace {

TParametrizacaoPeriferico balancaDeRede(quint16 porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.balancaComunicacao = QStringLiteral("I");
    p.balancaIP = QStringLiteral("127.0.0.1");
    p.balancaIpPorta = qint16(porta); // a 16-bit field: ports above 32767 come back whole
    return p;
}

} // namespace

class TestBalancaRede : public QObject
{
    Q_OBJECT

private slots:
    void conectaEVerifica();
    void portaFechadaAvisa();
    void desconectarServidorFechaClientes();
    void simuladorDeRedeDaPesoEstavel();
};

void TestBalancaRede::conectaEVerifica()
{
    QTcpServer servidor;
    QVERIFY(servidor.listen(QHostAddress::LocalHost));
    AvisosGravados avisos;
    LinkTcpCliente link;
    QTcpSocket &socket = link.socket();
    QVERIFY(!ConectarBalanca(link, balancaDeRede(servidor.serverPort())));
    QVERIFY(VerificarConexaoSocket(&link));
    QVERIFY(servidor.waitForNewConnection(5000));
    QTcpSocket *lado = servidor.nextPendingConnection();
    QVERIFY(lado);

    // Connecting again drops the old connection first.
    QSignalSpy caiu(lado, &QTcpSocket::disconnected);
    QVERIFY(!ConectarBalanca(link, balancaDeRede(servidor.serverPort())));
    QVERIFY(VerificarConexaoSocket(&link));
    QTRY_COMPARE_WITH_TIMEOUT(caiu.count(), 1, 5000);

    DesconectarPeriferico(&link);
    QCOMPARE(socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(avisos.tomar(), QStringList());
}

void TestBalancaRede::portaFechadaAvisa()
{
    quint16 livre = 0;
    {
        QTcpServer servidor;
        QVERIFY(servidor.listen(QHostAddress::LocalHost));
        livre = servidor.serverPort();
    }
    AvisosGravados avisos;
    LinkTcpCliente link;
    QVERIFY(!ConectarBalanca(link, balancaDeRede(livre)));
    QVERIFY(!VerificarConexaoSocket(&link));
    const auto lista = avisos.tomarAvisos();
    QCOMPARE(lista.size(), 1);
    QCOMPARE(lista.at(0).texto,
        QStringLiteral("Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou "
                       "está indisponível.")
            .arg(livre));
    QCOMPARE(lista.at(0).titulo, QStringLiteral(".:: Advertência ::."));
}

void TestBalancaRede::desconectarServidorFechaClientes()
{
    LinkTcpServidor servidor;
    QVERIFY(servidor.abrir());
    QTcpSocket cliente;
    cliente.connectToHost(QHostAddress::LocalHost, servidor.porta());
    QVERIFY(cliente.waitForConnected(5000));
    QTRY_COMPARE_WITH_TIMEOUT(servidor.conexoes(), 1, 5000);
    DesconectarPeriferico(&servidor);
    QVERIFY(!servidor.aberto());
    QTRY_COMPARE_WITH_TIMEOUT(cliente.state(), QAbstractSocket::UnconnectedState, 5000);
}

void TestBalancaRede::simuladorDeRedeDaPesoEstavel()
{
    // The network scale's stream is cut into frames by the interpreter: start code 2, 8 characters after it.
    Simulador simulador;
    QVERIFY2(simulador.iniciar(QStringLiteral(KORVA_SIM_BALANCA),
                 { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--intervalo"), QStringLiteral("20"),
                     QStringLiteral("--fim"), QStringLiteral("0"), QStringLiteral("--peso"), QStringLiteral("7.5") }),
        qPrintable(simulador.erro));
    AvisosGravados avisos;
    LinkTcpCliente link;
    ConectarBalanca(link, balancaDeRede(simulador.porta()));
    QVERIFY(VerificarConexaoSocket(&link));

    TBalanca balanca;
    balanca.setCaracterInicioString(2);
    balanca.setTamanhoBuffer(8);
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setCaracterPesoEstavel(QStringLiteral("S"));
    balanca.setPosicaoInicioPeso(3);
    balanca.setTamanhoPeso(6);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    connect(&link, &LinkDispositivo::recebido, this, [&](const QByteArray &dados) {
        QString quadro = balanca.geraStringLeitura(QString::fromLatin1(dados));
        while (!quadro.isEmpty()) {
            balanca.processarString(quadro);
            quadro = balanca.geraStringLeitura(QString());
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(balanca.StringProcessada() && balanca.PesoEstavel(), 5000);
    QCOMPARE(double(balanca.Peso()), 7.5);

    // A new weight settles: unstable first, then stable.
    simulador.comando(QStringLiteral("peso 3.25"));
    QTRY_VERIFY_WITH_TIMEOUT(double(balanca.Peso()) == 3.25 && !balanca.PesoEstavel(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(double(balanca.Peso()) == 3.25 && balanca.PesoEstavel(), 5000);
    QCOMPARE(avisos.tomar(), QStringList());
}

QTEST_GUILESS_MAIN(TestBalancaRede)
#include "tst_BalancaRede.moc"
