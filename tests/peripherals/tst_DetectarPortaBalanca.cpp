#include "DispositivosDeTeste.h"
#include "LinkSerial.h"
#include "PortaSerial.h"
#include "Query.h"
#include "RotinasPeriferico.h"
#include "TestPlant.h"

#include <QTemporaryDir>
#include <QTest>

using namespace korva::peripherals;
using korva::db::Query;
using korva::test::ParSerial;
using korva::test::Simulador;

namespace {

const QString Estacao = QStringLiteral("BALANCA-01");
const QString NaoLocalizada = QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e "
                                             "conectada na Estação de Trabalho!!");

// The station's scale item 10, stored on "com3" and asking for detection.
void balancaDaEstacao(int detectar)
{
    Query estacao;
    estacao << "INSERT INTO korva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, porta)"
            << "VALUES (1, 1, :estacao, 'COM1')";
    estacao.bind(QStringLiteral("estacao"), Estacao).exec();
    Query item;
    item << "INSERT INTO korva_pcp.parametro_balanca_item"
         << "  (id_parametro_balanca_item, id_parametro_balanca, padrao, comunicacao, porta, detectar_porta_serial)"
         << "VALUES (10, 1, 1, 'S', 'com3', :detectar)";
    item.bind(QStringLiteral("detectar"), detectar).exec();
}

// Detection as the scale set-up runs it: the record of the default item, the port on its configured name.
// Gives the port left open and the warnings shown.
QPair<QString, QStringList> detectar(TParametrizacaoPeriferico &p, LinkSerial &link)
{
    korva::test::AvisosGravados avisos;
    link.porta().setPorta(p.PortaComunicacao);
    bool concluida = false;
    DetectarPortaBalanca(p, &link, [&] { concluida = true; });
    if (!QTest::qWaitFor([&] { return concluida; }, 20000))
        return { QStringLiteral("(detection did not end)"), {} };
    return { link.porta().porta(), avisos.tomar() };
}

TParametrizacaoPeriferico carregar()
{
    TParametrizacaoPeriferico p;
    CarregarParametrizacaoPeriferico(1, Estacao, 0, p);
    return p;
}

QString portaGravada()
{
    Query q;
    q << "SELECT porta FROM korva_pcp.parametro_balanca_item WHERE id_parametro_balanca_item = 10";
    q.exec();
    return q.next() ? q.value(QStringLiteral("porta")).toString() : QString();
}

} // namespace

class TestDetectarPortaBalanca : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;

    std::unique_ptr<korva::test::TestPlant> planta(int detectar)
    {
        QFETCH(int, engine);
        auto plant = korva::test::createPlant(korva::db::Engine(engine));
        if (plant) {
            plant->bindDataBase();
            balancaDaEstacao(detectar);
        }
        return plant;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_pasta.isValid());
        korva::test::isolarPastasDoUsuario(m_pasta.path());
    }
    // Twenty numbered ports that cannot be opened, but for those a test wires.
    void init()
    {
        for (int n = 1; n <= 20; ++n)
            korva::test::definirAlias(QStringLiteral("COM%1").arg(n), QStringLiteral("/nao/existe/ttyS%1").arg(n));
    }

    void gravaAPortaNumeradaQueResponde_data() { korva::test::addEngineRows(); }
    void gravaAPortaNumeradaQueResponde();
    void portaConfiguradaRespondendoNadaMuda_data() { korva::test::addEngineRows(); }
    void portaConfiguradaRespondendoNadaMuda();
    void vintePortasCaladasAvisam_data() { korva::test::addEngineRows(); }
    void vintePortasCaladasAvisam();
};

void TestDetectarPortaBalanca::gravaAPortaNumeradaQueResponde()
{
    auto plant = planta(1);
    QVERIFY(plant);
    ParSerial calado;
    ParSerial falando;
    QVERIFY2(calado.iniciar(), qPrintable(calado.erro));
    QVERIFY2(falando.iniciar(), qPrintable(falando.erro));
    korva::test::definirAlias(QStringLiteral("COM3"), calado.a);
    korva::test::definirAlias(QStringLiteral("COM7"), falando.a);
    Simulador balanca;
    QVERIFY2(balanca.balancaEm(falando.b), qPrintable(balanca.erro));

    TParametrizacaoPeriferico p = carregar();
    QCOMPARE(p.PortaComunicacao, QStringLiteral("COM3"));
    LinkSerial link;
    QCOMPARE(detectar(p, link), qMakePair(QStringLiteral("COM7"), QStringList()));
    QCOMPARE(portaGravada(), QStringLiteral("COM7"));
    QVERIFY(link.aberto());
}

void TestDetectarPortaBalanca::portaConfiguradaRespondendoNadaMuda()
{
    auto plant = planta(1);
    QVERIFY(plant);
    ParSerial falando;
    QVERIFY2(falando.iniciar(), qPrintable(falando.erro));
    korva::test::definirAlias(QStringLiteral("COM3"), falando.a);
    Simulador balanca;
    QVERIFY2(balanca.balancaEm(falando.b), qPrintable(balanca.erro));

    TParametrizacaoPeriferico p = carregar();
    LinkSerial link;
    QCOMPARE(detectar(p, link), qMakePair(QStringLiteral("COM3"), QStringList()));
    QCOMPARE(portaGravada(), QStringLiteral("com3"));
}

void TestDetectarPortaBalanca::vintePortasCaladasAvisam()
{
    auto plant = planta(1);
    QVERIFY(plant);
    ParSerial calado;
    QVERIFY2(calado.iniciar(), qPrintable(calado.erro));
    korva::test::definirAlias(QStringLiteral("COM3"), calado.a);

    TParametrizacaoPeriferico p = carregar();
    LinkSerial link;
    // The port is left on the last one tried.
    QCOMPARE(detectar(p, link), qMakePair(QStringLiteral("COM20"), QStringList { NaoLocalizada }));
    QCOMPARE(portaGravada(), QStringLiteral("com3"));

    // Without the detection flag nothing is probed.
    p.detectar_porta_serial = 0;
    QCOMPARE(detectar(p, link), qMakePair(QStringLiteral("COM3"), QStringList()));
}

QTEST_GUILESS_MAIN(TestDetectarPortaBalanca)
#include "tst_DetectarPortaBalanca.moc"
