#include "DispositivosDeTeste.h"
#include "LinkMemoria.h"
#include "LinkSerial.h"
#include "LinkTcpServidor.h"
#include "PacketFramer.h"
#include "PastaPrivada.h"
#include "PortaSerial.h"
#include "RotinasPeriferico.h"

#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace korva::peripherals;
using korva::test::AvisosGravados;
using korva::test::ParSerial;
using korva::test::Simulador;

namespace {

TParametrizacaoPeriferico balancaEm(const QString &porta)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacao = porta;
    p.BitsSegundos = 9600;
    p.BitsDados = 8;
    p.BitsParada = 1;
    return p;
}

QStringList linhasDoArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(arquivo.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void escreverArquivo(const QString &caminho, const QByteArray &texto)
{
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    arquivo.write(texto);
}

} // namespace

class TestPortasSeriais : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    std::unique_ptr<AvisosGravados> m_avisos;

private slots:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        korva::test::isolarPastasDoUsuario(m_pasta.path());
    }
    void init()
    {
        korva::test::limparAliases();
        QFile::remove(PastaTemporaria() + QStringLiteral("PORT.INI"));
        m_avisos = std::make_unique<AvisosGravados>();
    }
    // A warning no test asked for is a failure.
    void cleanup()
    {
        const QStringList sobra = m_avisos->tomar();
        m_avisos.reset();
        QVERIFY2(sobra.isEmpty(), qPrintable(sobra.join(QLatin1Char('|'))));
    }

    void aliasDePortas_data();
    void aliasDePortas();
    void pastaTemporariaPrivada();
    void pastaTemporariaLinkRecusada();
    void conectarBalancaAbreEGuardaAoFechar();
    void semParametroAPortaVemDoPortIniENaoAbre();
    void ajustesDoRegistro_data();
    void ajustesDoRegistro();
    void portaAusenteOuOcupada();
    void leitorEntregaPacotesDoSimulador();
    void leitorSemParametroUsaAPortaDoPortIni();
    void leitorAusenteEDispositivoDesconhecido();
    void lerPorta();
    void textoParaNumero_data();
    void textoParaNumero();
};

void TestPortasSeriais::aliasDePortas_data()
{
    QTest::addColumn<QString>("alias");
    QTest::addColumn<QString>("porta");
    QTest::addColumn<QString>("dispositivo");
    QTest::newRow("COM3 padrao") << ""
                                 << "COM3"
                                 << "/dev/ttyS2";
    QTest::newRow("nome de dispositivo do Windows") << ""
                                                    << "\\\\.\\COM3"
                                                    << "/dev/ttyS2";
    QTest::newRow("COM20") << ""
                           << "COM20"
                           << "/dev/ttyS19";
    QTest::newRow("com minusculo") << ""
                                   << "com1"
                                   << "/dev/ttyS0";
    QTest::newRow("ajuste vale mais") << "/dev/pts/77"
                                      << "COM3"
                                      << "/dev/pts/77";
    QTest::newRow("ajuste para o nome do Windows") << "/dev/pts/77"
                                                   << "\\\\.\\COM3"
                                                   << "/dev/pts/77";
    QTest::newRow("caminho gravado em maiusculas") << ""
                                                   << "/DEV/NULL"
                                                   << "/dev/null";
    QTest::newRow("caminho que nao existe fica") << ""
                                                 << "/DEV/NAOEXISTE"
                                                 << "/DEV/NAOEXISTE";
    QTest::newRow("numero longo demais") << ""
                                         << "COM99999999999"
                                         << "COM99999999999";
    QTest::newRow("vazio") << ""
                           << ""
                           << "";
}

void TestPortasSeriais::aliasDePortas()
{
    QFETCH(QString, alias);
    QFETCH(QString, porta);
    QFETCH(QString, dispositivo);
    korva::test::definirAlias(QStringLiteral("COM3"), alias);
    QCOMPARE(dispositivoDaPorta(porta), dispositivo);
}

void TestPortasSeriais::pastaTemporariaPrivada()
{
    const QString pasta = korva::localPastaPrivada(QStringLiteral("korva"));
    QVERIFY(pasta.startsWith(m_pasta.path()));
    // Found open to others (an older version made it so), it is closed to them.
    QVERIFY(QDir().mkpath(pasta));
    QVERIFY(QFile::setPermissions(pasta, QFile::permissions(pasta) | QFile::ReadOther | QFile::WriteOther));
    QCOMPARE(PastaTemporaria(), pasta + QLatin1Char('/'));
    struct stat estado
    {
    };
    QCOMPARE(::stat(QFile::encodeName(pasta).constData(), &estado), 0);
    QCOMPARE(estado.st_mode & 0777, mode_t(0700));
}

// A link in the folder's place (to another account's folder, say) is refused: no port starts from the file found
// through it, nothing is written there, and the operator is told.
void TestPortasSeriais::pastaTemporariaLinkRecusada()
{
    const QString pasta = korva::localPastaPrivada(QStringLiteral("korva"));
    QVERIFY(QDir(pasta).removeRecursively());
    QTemporaryDir alheia;
    const QByteArray original = "[ComPortBalanca]\nPort=COM9\n";
    escreverArquivo(QDir(alheia.path()).filePath(QStringLiteral("PORT.INI")), original);
    QVERIFY(QFile::link(alheia.path(), pasta));
    const auto restaurar = qScopeGuard([&] { QFile::remove(pasta); });

    QCOMPARE(PastaTemporaria(), QString());
    LinkSerial link;
    PortaSerial &porta = link.porta();
    porta.setObjectName(QStringLiteral("ComPortBalanca"));
    QVERIFY(!ConectarBalanca(link, TParametrizacaoPeriferico()));
    QVERIFY(porta.porta() != QLatin1String("COM9"));
    const QStringList avisos = m_avisos->tomar();
    QCOMPARE(avisos.size(), 1);
    QVERIFY2(avisos.first().contains(u"link simbólico"), qPrintable(avisos.first()));
    GravarConfiguracaoPorta(link, QString(), QStringLiteral("PORT.INI"));
    QFile arquivo(QDir(alheia.path()).filePath(QStringLiteral("PORT.INI")));
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    QCOMPARE(arquivo.readAll(), original);
}

void TestPortasSeriais::conectarBalancaAbreEGuardaAoFechar()
{
    ParSerial par;
    QVERIFY2(par.iniciar(), qPrintable(par.erro));
    korva::test::definirAlias(QStringLiteral("COM3"), par.a);

    TParametrizacaoPeriferico p = balancaEm(QStringLiteral("COM3"));
    p.BitsSegundos = 4800;
    p.BitsDados = 7;
    p.BitsParada = 0; // anything but 1 and 1.5 is two
    p.Paridade = ppPar;
    p.ControleFluxo = cfNenhum;
    LinkSerial link;
    PortaSerial &porta = link.porta();
    porta.setObjectName(QStringLiteral("ComPortBalanca"));
    PacketFramer framer;
    framer.setInicio(QStringLiteral("\x02"));
    framer.setFim(QStringLiteral("\x03"));
    framer.anexar(&link);
    QVERIFY(ConectarBalanca(link, p));
    QVERIFY(porta.isOpen());
    QCOMPARE(porta.baudRate(), 4800);
    QCOMPARE(porta.dataBits(), QSerialPort::Data7);
    QCOMPARE(porta.stopBits(), QSerialPort::TwoStop);
    QCOMPARE(porta.parity(), QSerialPort::EvenParity);

    // The scale's frames arrive as packets.
    QSerialPort balanca(par.b);
    QVERIFY(balanca.open(QIODevice::ReadWrite));
    QSignalSpy pacotes(&framer, &PacketFramer::pacote);
    balanca.write("ruido\x02S 012345\x03\x02S 01");
    QVERIFY(balanca.waitForBytesWritten(2000));
    QTRY_COMPARE_WITH_TIMEOUT(pacotes.count(), 1, 5000);
    QCOMPARE(pacotes.at(0).at(0).toString(), QStringLiteral("S 012345"));

    // Closing a connected port rewrites its section of PORT.INI.
    DesconectarPeriferico(&link);
    QVERIFY(!porta.isOpen());
    const QStringList linhas = linhasDoArquivo(PastaTemporaria() + QStringLiteral("PORT.INI"));
    for (const char *esperada : { "[ComPortBalanca]", "Port=COM3", "BaudRate=4800", "StopBits=2", "DataBits=7",
             "Parity=Even", "FlowControl=None" })
        QVERIFY2(linhas.contains(QLatin1String(esperada)), esperada);
    QVERIFY(!linhas.join(QLatin1Char('\n')).contains(QLatin1String("CustomBaudRate")));

    // A port that is not open is left alone: the file stays as it was.
    QFile::remove(PastaTemporaria() + QStringLiteral("PORT.INI"));
    DesconectarPeriferico(&link);
    QVERIFY(!QFile::exists(PastaTemporaria() + QStringLiteral("PORT.INI")));
}

void TestPortasSeriais::semParametroAPortaVemDoPortIniENaoAbre()
{
    ParSerial par;
    QVERIFY2(par.iniciar(), qPrintable(par.erro));
    korva::test::definirAlias(QStringLiteral("COM3"), par.a);
    escreverArquivo(PastaTemporaria() + QStringLiteral("PORT.INI"),
        "[ComPortBalanca]\nPort=COM3\nBaudRate=Custom\nCustomBaudRate=250000\nStopBits=1.5\n"
        "DataBits=6\nParity=Mark\nFlowControl=Hardware\n"
        "[ComPortLeitor]\nPort=COM4\nBaudRate=2400\n");

    LinkSerial link;
    PortaSerial &porta = link.porta();
    porta.setObjectName(QStringLiteral("ComPortBalanca"));
    QVERIFY(!ConectarBalanca(link, TParametrizacaoPeriferico()));
    QVERIFY(!porta.isOpen());
    QCOMPARE(porta.porta(), QStringLiteral("COM3"));
    QCOMPARE(porta.baudRate(), 250000);
    QCOMPARE(porta.stopBits(), QSerialPort::OneAndHalfStop);
    QCOMPARE(porta.dataBits(), QSerialPort::Data6);
    QCOMPARE(porta.parity(), QSerialPort::MarkParity);
    QCOMPARE(porta.flowControl(), QSerialPort::HardwareControl);

    // Written back the same way, in a folder of the caller's choice.
    GravarConfiguracaoPorta(link, m_pasta.path(), QStringLiteral("COPIA.INI"));
    const QStringList linhas = linhasDoArquivo(m_pasta.filePath(QStringLiteral("COPIA.INI")));
    for (const char *esperada : { "[ComPortBalanca]", "Port=COM3", "BaudRate=Custom", "CustomBaudRate=250000",
             "StopBits=1.5", "DataBits=6", "Parity=Mark", "FlowControl=Hardware" })
        QVERIFY2(linhas.contains(QLatin1String(esperada)), esperada);
}

void TestPortasSeriais::ajustesDoRegistro_data()
{
    QTest::addColumn<bool>("leitor");
    QTest::addColumn<int>("taxa");
    QTest::addColumn<int>("dados");
    QTest::addColumn<double>("parada");
    QTest::addColumn<int>("taxaEsperada");
    QTest::addColumn<int>("dadosEsperados");
    QTest::addColumn<int>("paradaEsperada");

    QTest::newRow("balanca 14400") << false << 14400 << 8 << 1.0 << 14400 << 8 << int(QSerialPort::OneStop);
    QTest::newRow("balanca 57600") << false << 57600 << 5 << 1.5 << 57600 << 5 << int(QSerialPort::OneAndHalfStop);
    QTest::newRow("balanca taxa fora da lista") << false << 1000 << 9 << 2.0 << 9600 << 8 << int(QSerialPort::TwoStop);
    QTest::newRow("leitor 4800") << true << 4800 << 7 << 1.0 << 4800 << 7 << int(QSerialPort::OneStop);
    QTest::newRow("leitor 57600 fica como estava")
        << true << 57600 << 8 << 0.0 << 9600 << 8 << int(QSerialPort::TwoStop);
}

void TestPortasSeriais::ajustesDoRegistro()
{
    QFETCH(bool, leitor);
    QFETCH(int, taxa);
    QFETCH(int, dados);
    QFETCH(double, parada);
    QFETCH(int, taxaEsperada);
    QFETCH(int, dadosEsperados);
    QFETCH(int, paradaEsperada);

    ParSerial par;
    QVERIFY2(par.iniciar(), qPrintable(par.erro));
    korva::test::definirAlias(QStringLiteral("COM3"), par.a);
    LinkSerial link;
    PortaSerial &porta = link.porta();
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    if (leitor) {
        p.PortaComunicacaoLeitor = QStringLiteral("COM3");
        p.BitsSegundosLeitor = taxa;
        p.BitsDadosLeitor = dados;
        p.BitsParadaLeitor = parada;
        p.ParidadeLeitor = ppImpar;
        p.ControleFluxoLeitor = cfSoftware;
        PacketFramer framer;
        QVERIFY(ConectarLeitor(link, &framer, p));
    } else {
        p.PortaComunicacao = QStringLiteral("COM3");
        p.BitsSegundos = taxa;
        p.BitsDados = dados;
        p.BitsParada = parada;
        p.Paridade = ppImpar;
        p.ControleFluxo = cfSoftware;
        QVERIFY(ConectarBalanca(link, p));
    }
    QCOMPARE(porta.baudRate(), taxaEsperada);
    QCOMPARE(int(porta.dataBits()), dadosEsperados);
    QCOMPARE(int(porta.stopBits()), paradaEsperada);
    QCOMPARE(porta.parity(), QSerialPort::OddParity);
    QCOMPARE(porta.flowControl(), QSerialPort::SoftwareControl);
    DesconectarPeriferico(&link);
}

void TestPortasSeriais::portaAusenteOuOcupada()
{
    korva::test::definirAlias(QStringLiteral("COM9"), QStringLiteral("/nao/existe/tty9"));
    LinkSerial link;
    QVERIFY(!ConectarBalanca(link, balancaEm(QStringLiteral("COM9"))));
    const auto avisos = m_avisos->tomarAvisos();
    QCOMPARE(avisos.size(), 1);
    QCOMPARE(avisos.at(0).texto,
        QStringLiteral("Porta de Comunicação parametrizada \"COM9\" não existe ou está indisponível."));
    QCOMPARE(avisos.at(0).titulo, QStringLiteral(".:: Advertência ::."));

    // Nobody else may hold the port.
    ParSerial par;
    QVERIFY2(par.iniciar(), qPrintable(par.erro));
    korva::test::definirAlias(QStringLiteral("COM3"), par.a);
    QVERIFY(PortaExiste(QStringLiteral("COM3")));
    QSerialPort outro(par.a);
    QVERIFY(outro.open(QIODevice::ReadWrite));
    QVERIFY(!PortaExiste(QStringLiteral("COM3")));
    QVERIFY(!ConectarBalanca(link, balancaEm(QStringLiteral("COM3"))));
    QCOMPARE(m_avisos->tomar(),
        QStringList { QStringLiteral("Porta de Comunicação parametrizada \"COM3\" não existe ou está indisponível.") });
}

void TestPortasSeriais::leitorEntregaPacotesDoSimulador()
{
    ParSerial par;
    QVERIFY2(par.iniciar(), qPrintable(par.erro));
    korva::test::definirAlias(QStringLiteral("COM4"), par.a);
    Simulador leitor;
    QVERIFY2(leitor.iniciar(QStringLiteral(KORVA_SIM_LEITOR),
                 { QStringLiteral("--serial"), par.b, QStringLiteral("--inicio"), QStringLiteral("\\x02"),
                     QStringLiteral("--fim"), QStringLiteral("\\r\\n") }),
        qPrintable(leitor.erro));

    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("COM4");
    p.BitsSegundosLeitor = 9600;
    p.BitsDadosLeitor = 8;
    p.BitsParadaLeitor = 1;
    p.StringInicioLeitor = QStringLiteral("\x02");
    p.StringFimLeitor = QStringLiteral("\r\n");
    LinkSerial link;
    PacketFramer framer;
    QVERIFY(ConectarLeitor(link, &framer, p));
    QCOMPARE(framer.link(), &link);

    QSignalSpy pacotes(&framer, &PacketFramer::pacote);
    leitor.comando(QStringLiteral("0012345670000000123001500"));
    leitor.comando(QStringLiteral("0012345670000000124001500"));
    QTRY_COMPARE_WITH_TIMEOUT(pacotes.count(), 2, 5000);
    QCOMPARE(pacotes.at(0).at(0).toString(), QStringLiteral("0012345670000000123001500"));
    QCOMPARE(pacotes.at(1).at(0).toString(), QStringLiteral("0012345670000000124001500"));
}

void TestPortasSeriais::leitorSemParametroUsaAPortaDoPortIni()
{
    ParSerial par;
    QVERIFY2(par.iniciar(), qPrintable(par.erro));
    korva::test::definirAlias(QStringLiteral("COM4"), par.a);
    escreverArquivo(PastaTemporaria() + QStringLiteral("PORT.INI"), "[ComPortLeitor]\nPort=COM4\nBaudRate=2400\n");

    TParametrizacaoPeriferico p;
    LinkSerial link;
    PortaSerial &porta = link.porta();
    porta.setObjectName(QStringLiteral("ComPortLeitor"));
    PacketFramer framer;
    QVERIFY(ConectarLeitor(link, &framer, p));
    QCOMPARE(p.PortaComunicacaoLeitor, QStringLiteral("COM4"));
    QCOMPARE(porta.baudRate(), 2400);
}

void TestPortasSeriais::leitorAusenteEDispositivoDesconhecido()
{
    korva::test::definirAlias(QStringLiteral("COM5"), QStringLiteral("/nao/existe/tty5"));
    TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.PortaComunicacaoLeitor = QStringLiteral("COM5");
    LinkSerial link;
    PacketFramer framer;
    QVERIFY(!ConectarLeitor(link, &framer, p));
    QCOMPARE(m_avisos->tomar(),
        QStringList { QStringLiteral("Leitor Serial parametrizado \"COM5\" não existe ou está indisponível.") });

    const QString desconhecido = QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!");
    LinkTcpServidor servidor;
    QVERIFY(!ConectarLeitor(servidor, &framer, p));
    LinkMemoria outro;
    QVERIFY(!ConectarBalanca(outro, p));
    QCOMPARE(m_avisos->tomar(), (QStringList { desconhecido, desconhecido }));
}

void TestPortasSeriais::lerPorta()
{
    ParSerial falando;
    ParSerial calado;
    QVERIFY2(falando.iniciar(), qPrintable(falando.erro));
    QVERIFY2(calado.iniciar(), qPrintable(calado.erro));
    korva::test::definirAlias(QStringLiteral("COM7"), falando.a);
    korva::test::definirAlias(QStringLiteral("COM3"), calado.a);
    Simulador balanca;
    QVERIFY2(balanca.balancaEm(falando.b), qPrintable(balanca.erro));

    LinkSerial link;
    PortaSerial &porta = link.porta();
    PacketFramer framer; // a framer on the port does not take the probe's text
    framer.anexar(&link);
    QSignalSpy pacotes(&framer, &PacketFramer::pacote);
    QVERIFY(LerPorta(link, QStringLiteral("COM3")).isEmpty());
    QVERIFY(porta.isOpen());
    QCOMPARE(porta.porta(), QStringLiteral("COM3"));
    QVERIFY(LerPorta(link, QStringLiteral("COM7")).contains(QLatin1String("S 012345")));
    QCOMPARE(pacotes.count(), 0);
    korva::test::definirAlias(QStringLiteral("COM8"), QStringLiteral("/nao/existe/tty8"));
    QVERIFY(LerPorta(link, QStringLiteral("COM8")).isEmpty());
    QVERIFY(!porta.isOpen());
}

void TestPortasSeriais::textoParaNumero_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<double>("numero");
    QTest::newRow("virgula: pontos de milhar caem") << "pt_BR"
                                                    << "1.234,5" << 1234.5;
    QTest::newRow("virgula: numero de caixa") << "pt_BR"
                                              << "0000123456" << 123456.0;
    QTest::newRow("virgula: brancos em volta") << "pt_BR"
                                               << " 42 " << 42.0;
    QTest::newRow("virgula: texto") << "pt_BR"
                                    << "12A" << -1.0;
    QTest::newRow("virgula: vazio") << "pt_BR"
                                    << "" << -1.0;
    QTest::newRow("ponto: virgulas de milhar caem") << "en_US"
                                                    << "1,234.5" << 1234.5;
    QTest::newRow("ponto: numero de caixa") << "C"
                                            << "0000123456" << 123456.0;
    QTest::newRow("ponto: texto") << "C"
                                  << "abc" << -1.0;
}

void TestPortasSeriais::textoParaNumero()
{
    QFETCH(QString, locale);
    QFETCH(QString, texto);
    QFETCH(double, numero);
    QLocale::setDefault(QLocale(locale));
    QCOMPARE(TextoParaNumero(texto, -1.0), numero);
    QLocale::setDefault(QLocale::c());
}

QTEST_GUILESS_MAIN(TestPortasSeriais)
#include "tst_PortasSeriais.moc"
