// The Aplipack conveyor end to end: the simulated conveyor listens on loopback, the station's reading thread connects
// to it and reads its texts, on a real plant of each engine. The box step records what the reading hands it; the
// rows are the refusals the reading leaves.

#include "CatalogoErros.h"
#include "ConsultasEstacao.h"
#include "EsteiraTeste.h"
#include "Fornecedor.h"
#include "LeitorAplipack.h"
#include "LinkTcpCliente.h"

#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

constexpr int espera = 20000;

// The conveyor's text of a box: the pre-label id at 3-9, the product at 11-16, the pieces group at 17-19 and the
// weight at 21-25.
QString texto(const QString &alfa, const QString &produto = QStringLiteral("001234"),
    const QString &peso = QStringLiteral("12.50"))
{
    return QStringLiteral("01") + alfa + QLatin1Char(' ') + produto + QStringLiteral("012 ") + peso;
}

// The read string of texto(AlfaBoa): product 001234 and pre-label 57 zero-filled, 12.50 kg in grams.
const QString leituraBoa = QStringLiteral("0000012340000000057R1012%12500g");

} // namespace

class TstEsteiraAplipack : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;
    Simulador m_esteira;
    PlantaEsteiras m_plant;

    bool planta(int engine) { return m_plant.usar(engine, m_esteira.porta(), portaLivre(), portaLivre()); }

private slots:
    // The simulator starts before the test has threads: a process forked while threads run escapes the thread
    // sanitizer's view.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY2(
            m_esteira.iniciar(QStringLiteral(KORVA_SIM_APLIPACK), { QStringLiteral("--porta"), QStringLiteral("0") }),
            qPrintable(m_esteira.erro));
    }
    void cleanupTestCase() { m_plant.descartar(); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }

    // One conveyor text: the read string or the refusal it gives, the row a refusal leaves, and the station going
    // on with the next box.
    void textoDaEsteira_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("enviado");
        QTest::addColumn<QString>("leitura");
        QTest::addColumn<QString>("erro");
        for (const auto &[nome, engine] : motores()) {
            const auto caso = [&, nome = nome, engine = engine](const char *titulo) -> QTestData & {
                return QTest::newRow(qPrintable(nome + QStringLiteral(", ") + QLatin1String(titulo))) << engine;
            };
            caso("box: zero-filled product and pre-label, weight in grams")
                << texto(AlfaBoa) << leituraBoa << QString();
            caso("NO LEIDO") << QStringLiteral("NO LEIDO") << QString() << Erros::ERROR_0023.texto;
            caso("unknown pre-label") << texto(QStringLiteral("ALF9999")) << QString() << Erros::ERROR_0004.texto;
            caso("zero pre-label") << texto(QStringLiteral("0000000")) << QString() << Erros::ERROR_0001.texto;
            caso("blank pre-label") << texto(QStringLiteral("       ")) << QString() << Erros::ERROR_0001.texto;
            caso("pre-label of an inactive line") << texto(AlfaLinhaInativa) << QString() << Erros::ERROR_0014.texto;
            caso("weight no number") << texto(AlfaBoa, QStringLiteral("001234"), QStringLiteral("12,5x")) << QString()
                                     << Erros::ERROR_0002.texto;
            caso("weight beyond any number") << texto(AlfaBoa, QStringLiteral("001234"), QStringLiteral("9e999"))
                                             << QString() << Erros::ERROR_0002.texto;
            caso("product no number") << texto(AlfaBoa, QStringLiteral("0012A4")) << QString()
                                      << Erros::ERROR_0001.texto;
            caso("weight short of its field, text trimmed to 24 characters")
                << texto(AlfaBoa, QStringLiteral("001234"), QStringLiteral("9.50"))
                << QStringLiteral("0000012340000000057R1012%9500g") << QString();
            caso("text ending before its weight") << texto(AlfaBoa).left(20) << QString() << Erros::ERROR_0002.texto;
        }
    }
    void textoDaEsteira()
    {
        QFETCH(int, engine);
        QFETCH(QString, enviado);
        QFETCH(QString, leitura);
        QFETCH(QString, erro);
        QVERIFY(planta(engine));
        const qsizetype antes = linhasNovas().size();

        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("Linha Aplipack")));
        m_esteira.comando(QStringLiteral("texto ") + enviado);
        if (erro.isEmpty()) {
            QVERIFY(execucao.aguardarCaixas(1));
            QCOMPARE(execucao.caixas().first().leitura, leitura);
            QCOMPARE(execucao.caixas().first().erro, erro);
        } else {
            // A refused reading goes straight to its row, with no read string.
            QTRY_COMPARE_WITH_TIMEOUT(linhasNovas().size(), antes + 1, espera);
            QCOMPARE(ultimaMensagem(), erro);
            QCOMPARE(linhasNovas().last().value(QStringLiteral("string_plc")).toString(), QString());
        }
        QTRY_VERIFY_WITH_TIMEOUT(execucao.log().contains(QStringLiteral("Retorno PLC: ") + enviado.trimmed()), espera);

        // A refused box does not stop the station: the next box is read.
        const qsizetype lidas = execucao.caixas().size();
        m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa, QStringLiteral("000123")));
        QVERIFY(execucao.aguardarCaixas(lidas + 1));
        QCOMPARE(execucao.caixas().last().erro, QString());
        QCOMPARE(execucao.caixas().last().leitura, QStringLiteral("0000001230000000057R1012%12500g"));
        QCOMPARE(linhasNovas().size(), antes + (erro.isEmpty() ? 0 : 1));
    }

    // A text equal to the one last taken is not taken again: a box sent twice, and "NO LEIDO" twice, give one
    // outcome each.
    void textoRepetido_data() { addEngineRows(); }
    void textoRepetido()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const qsizetype antes = linhasNovas().size();
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("Linha Aplipack")));
        for (const QString &enviado : { texto(AlfaBoa), texto(AlfaBoa), QStringLiteral("NO LEIDO"),
                 QStringLiteral("NO LEIDO"), texto(AlfaBoa, QStringLiteral("000123")) })
            m_esteira.comando(QStringLiteral("texto ") + enviado);

        QVERIFY(execucao.aguardarCaixas(2));
        QTest::qWait(200);
        const QList<CaixaProcessada> caixas = execucao.caixas();
        QCOMPARE(caixas.size(), 2);
        QCOMPARE(caixas.at(0).leitura, leituraBoa);
        QCOMPARE(caixas.at(1).leitura, QStringLiteral("0000001230000000057R1012%12500g"));
        QCOMPARE(linhasNovas().size(), antes + 1);
        QCOMPARE(ultimaMensagem(), Erros::ERROR_0023.texto);
        QTRY_COMPARE_WITH_TIMEOUT(
            execucao.log().count(QStringLiteral("Texto repetido da esteira ignorado: NO LEIDO")), 1, espera);
    }

    // The text last taken lives with the window: after a restart of the thread the conveyor's same text is still
    // recognised, and a new one is read.
    void controleSobreviveAoReinicio_data() { addEngineRows(); }
    void controleSobreviveAoReinicio()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        auto contexto = std::make_shared<ContextoEstacao>();
        {
            ExecucaoEsteira primeira(contexto);
            QVERIFY(primeira.iniciar(QStringLiteral("Linha Aplipack")));
            m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa));
            QVERIFY(primeira.aguardarCaixas(1));
            QVERIFY(primeira.parar());
        }
        QCOMPARE(contexto->vControleValor.ler(), texto(AlfaBoa));

        ExecucaoEsteira segunda(contexto);
        QVERIFY(segunda.iniciar(QStringLiteral("Linha Aplipack")));
        m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa));
        m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa, QStringLiteral("000123")));
        QVERIFY(segunda.aguardarCaixas(1));
        QTest::qWait(200);
        QCOMPARE(segunda.caixas().size(), 1);
        QCOMPARE(segunda.caixas().first().leitura, QStringLiteral("0000001230000000057R1012%12500g"));
    }

    // TCP merges and splits: two texts in one segment are two boxes, a text split in two is one; each taken once.
    void segmentosJuntosEDivididos_data() { addEngineRows(); }
    void segmentosJuntosEDivididos()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("Linha Aplipack")));
        m_esteira.comando(QStringLiteral("juntar"));
        m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa));
        m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa, QStringLiteral("000123")));
        m_esteira.comando(QStringLiteral("dividir"));
        m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa, QStringLiteral("000456")));

        QVERIFY(execucao.aguardarCaixas(3));
        QTest::qWait(300);
        const QList<CaixaProcessada> caixas = execucao.caixas();
        QCOMPARE(caixas.size(), 3);
        QCOMPARE(caixas.at(0).leitura, leituraBoa);
        QCOMPARE(caixas.at(1).leitura, QStringLiteral("0000001230000000057R1012%12500g"));
        QCOMPARE(caixas.at(2).leitura, QStringLiteral("0000004560000000057R1012%12500g"));
    }

    // The conveyor restarts: the station reconnects by itself, the diagnostic log tells the outage once and its
    // end once, no row is written meanwhile, and the next box is read.
    void esteiraReinicia_data() { addEngineRows(); }
    void esteiraReinicia()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const qsizetype antes = linhasNovas().size();
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("Linha Aplipack")));
        m_esteira.comando(QStringLiteral("reiniciar 1500"));
        QTRY_VERIFY_WITH_TIMEOUT(
            execucao.log().filter(QStringLiteral("Sem conexão com a esteira Aplipack")).size() == 1, espera);
        QTRY_VERIFY_WITH_TIMEOUT(
            execucao.log().filter(QStringLiteral("Conexão com a esteira Aplipack restabelecida")).size() == 1, espera);
        QCOMPARE(execucao.log().filter(QStringLiteral("Sem conexão com a esteira Aplipack")).size(), 1);
        QCOMPARE(linhasNovas().size(), antes);

        m_esteira.comando(QStringLiteral("texto ") + texto(AlfaBoa, QStringLiteral("000789")));
        QVERIFY(execucao.aguardarCaixas(1));
        QCOMPARE(execucao.caixas().first().leitura, QStringLiteral("0000007890000000057R1012%12500g"));
    }

    // Nobody listens when the station starts: the operator is told, the thread runs anyway, and the conveyor that
    // comes up later is connected to without a restart.
    void esteiraAusenteNoInicio_data() { addEngineRows(); }
    void esteiraAusenteNoInicio()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const quint16 porta = portaLivre();
        definirPorta(LinhasEsteira::Aplipack, porta);
        const auto restaurar = qScopeGuard([this] { definirPorta(LinhasEsteira::Aplipack, m_esteira.porta()); });

        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("Linha Aplipack")));
        QCOMPARE(m_inesperados.tomar(),
            QStringList { QStringLiteral("warning: Porta de Comunicação parametrizada \"127.0.0.1:%1\" não existe ou "
                                         "está indisponível.")
                              .arg(porta) });
        QTcpServer esteira;
        QVERIFY(esteira.listen(QHostAddress::LocalHost, porta));
        // The station's next attempt comes from its own timer, on this thread's event loop.
        QTRY_VERIFY_WITH_TIMEOUT(esteira.hasPendingConnections(), espera);
        QTcpSocket *conexao = esteira.nextPendingConnection();
        conexao->write((texto(AlfaBoa, QStringLiteral("000321")) + QStringLiteral("\r\n")).toLatin1());
        QVERIFY(execucao.aguardarCaixas(1));
        QCOMPARE(execucao.caixas().first().leitura, QStringLiteral("0000003210000000057R1012%12500g"));
        QCOMPARE(execucao.log().filter(QStringLiteral("Sem conexão com a esteira Aplipack")).size(), 1);
    }

    // "TODAS" settles on Aplipack when the user has Aplipack lines, connecting where the first of them says; else
    // on Torfresma, listening on its first line's port.
    void todas_data() { addEngineRows(); }
    void todas()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        {
            ExecucaoEsteira execucao;
            QVERIFY(execucao.iniciar(QStringLiteral("TODAS")));
            QCOMPARE(execucao.thread->execucao().vEsteira, Fornecedor::Aplipack);
            auto *leitor = dynamic_cast<LeitorAplipack *>(&execucao.thread->leitor());
            QVERIFY(leitor);
            QVERIFY(leitor->ssClientAutomatizacao()->aberto());
            QCOMPARE(leitor->ssClientAutomatizacao()->portaPedida(), m_esteira.porta());
        }
        executar(QStringLiteral("DELETE FROM korva_pcp.usuario_linha_producao WHERE id_linha_producao = :linha"),
            { { QStringLiteral("linha"), LinhasEsteira::Aplipack } });
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("TODAS")));
        QCOMPARE(execucao.thread->execucao().vEsteira, Fornecedor::Torfresma);
        const QSqlRecord torfresma = Consultas::linhaProducao(Linhas::Torfresma);
        QTcpSocket conveyor;
        conveyor.connectToHost(
            QHostAddress::LocalHost, quint16(torfresma.value(QStringLiteral("port_automatizacao")).toUInt()));
        QVERIFY(conveyor.waitForConnected(espera));
        QVERIFY(execucao.parar());
        m_plant.descartar(); // the user's lines changed
    }

    // The demo plant's Aplipack line with the simulated conveyor, as the demo runs it (the conveyor's port aside):
    // a box on a free pre-label and a box the conveyor could not read.
    void demo_data() { addEngineRows(); }
    void demo()
    {
        QFETCH(int, engine);
        QVERIFY(m_plant.demo(engine));
        definirPorta(1, m_esteira.porta());
        const qsizetype antes = linhasProducaoAutomatica().size();

        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("Linha 01 - Esteira Aplipack")));
        m_esteira.comando(QStringLiteral("caixa 0010004 1003 12 12.45"));
        m_esteira.comando(QStringLiteral("falha"));
        QVERIFY(execucao.aguardarCaixas(1));
        QCOMPARE(execucao.caixas().first().leitura, QStringLiteral("0000010030000010004R1012%12450g"));
        QTRY_COMPARE_WITH_TIMEOUT(linhasProducaoAutomatica().size(), antes + 1, espera);
        QCOMPARE(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString(),
            Erros::ERROR_0023.texto);
    }

    // Stopped while it waits for the conveyor: it ends at once, reading and recording nothing.
    void pararAguardando_data() { addEngineRows(); }
    void pararAguardando()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const qsizetype antes = linhasNovas().size();
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(QStringLiteral("Linha Aplipack")));
        QVERIFY(execucao.parar());
        QVERIFY(execucao.caixas().isEmpty());
        QCOMPARE(linhasNovas().size(), antes);
    }
};

QTEST_GUILESS_MAIN(TstEsteiraAplipack)
#include "tst_esteiraaplipack.moc"
