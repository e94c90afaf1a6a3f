// The station without conveyor, end to end: a bar-code reader and a scale simulated on socat pseudo-terminal
// pairs (and a network scale on loopback), the reading thread with the station's own reader, on a real plant
// database. Beyond the reading the box cycle is mostly a recording stand-in: the tests look at the read string
// handed to it and at the error rows the reading leaves; the demo line runs the station's own box step.

#include "AbortoSilencioso.h"
#include "CaixaTeste.h"
#include "CatalogoErros.h"
#include "CommonRoutines.h"
#include "ConsultasEstacao.h"
#include "DispositivosDeTeste.h"
#include "EstacaoTeste.h"
#include "ExceptionGuard.h"
#include "LeitorSerial.h"
#include "LinkSerial.h"
#include "LinkTcpCliente.h"
#include "PortaSerial.h"
#include "Query.h"
#include "TF_ProducaoAutomatizada.h"
#include "TestPlant.h"

#include <QComboBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

// Generous: the machine may be busy with other tests and a database server.
constexpr int espera = 20000;

const QString Estacao = QStringLiteral("ESTACAO-SERIAL");
// Product 123, pre-label 47 of the serial line, markers, 12 pieces, the separator.
const QString textoBom = QStringLiteral("000000123000000004710012%");
const QString zeros = QString(29, QLatin1Char('0')) + QLatin1Char('g');

// The station's peripherals for company 1: the reader on COM2 and the default scale on COM1, both 9600 8N1, the
// scale's frame STX "S 012345" ETX read by the generic interpreter; a pre-label on the inactive line.
void parametrizarEstacao()
{
    executar(QStringLiteral("INSERT INTO korva_pcp.balanca (id_balanca, nome_modelo_balanca, rotina)"
                            " VALUES (1, 'Simulada', 'G')"));
    executar(QStringLiteral("INSERT INTO korva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao,"
                            " porta, bits_segundos, bits_dados, bits_parada, paridade, controle_fluxo, porta_leitor,"
                            " string_fim_leitor, bits_segundos_leitor, bits_dados_leitor, bits_parada_leitor,"
                            " paridade_leitor, controle_fluxo_leitor, inicio_string, fim_string, posicoes_peso,"
                            " posicoes_estab, caracter_estab, tamanho_string, numero_decimais,"
                            " utiliza_estabilizacao_balanca, terminal_sem_porta_serial)"
                            " VALUES (1, 1, :estacao, 'COM1', 9600, 8, 1, 'Nenhum', 'Nenhum', 'COM2', :fim, 9600, 8,"
                            " 1, 'Nenhum', 'Nenhum', 2, 3, 3, 1, 'S', 6, 3, 1, 0)"),
        { { QStringLiteral("estacao"), Estacao }, { QStringLiteral("fim"), QStringLiteral("\r\n") } });
    executar(QStringLiteral("INSERT INTO korva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
                            " id_parametro_balanca, id_balanca, descricao_balanca, padrao, comunicacao, porta,"
                            " detectar_porta_serial) VALUES (1, 1, 1, 'Balança da linha', 1, 'S', 'COM1', 0)"));
    executar(QStringLiteral("INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
                            " sequencial_produto) VALUES (48, :linha, 1)"),
        { { QStringLiteral("linha"), Linhas::Inativa } });
}

void definirJanela(const QVariant &milissegundos)
{
    executar(QStringLiteral("UPDATE korva_pcp.linha_producao SET timeout_pesagem = :limite"
                            " WHERE id_linha_producao = :linha"),
        { { QStringLiteral("limite"), milissegundos }, { QStringLiteral("linha"), Linhas::Serial } });
}

QSqlRecord linhaDoUsuario(const QString &descricao)
{
    for (const QSqlRecord &linha : Consultas::linhasDoUsuario())
        if (linha.value(QStringLiteral("descricao")).toString() == descricao)
            return linha;
    return {};
}

// What the cycle was handed: the read string and the box's error at that moment.
struct CaixaLida
{
    QString leitura;
    QString erro;
    double peso = 0;
};

// One reading thread of the station with its own reader, created (peripherals opened) and, on request, started.
struct Execucao
{
    std::shared_ptr<ContextoEstacao> contexto = std::make_shared<ContextoEstacao>();
    std::shared_ptr<Roteiro> roteiro = std::make_shared<Roteiro>();
    QPointer<TThreadLeitura> thread;
    QStringList status;
    QMutex mutex;
    QList<CaixaLida> caixas;

    explicit Execucao(const QString &linha = QStringLiteral("Linha Serial"), const QString &estacao = Estacao)
    {
        contexto->linhaAtual.definir(linhaDoUsuario(linha));
        contexto->nomeEstacao.definir(estacao);
        roteiro->processar = [this](DadosCaixa &caixa) {
            QMutexLocker trava(&mutex);
            caixas.append({ caixa.leitura.FRetorno, caixa.vERRO.texto, caixa.leitura.Peso_Gravar });
        };
    }

    // Creates the thread: the reader opens the peripherals now, and may refuse (AbortoSilencioso).
    void criar()
    {
        thread = new TThreadLeitura(contexto, criarLeitorFornecedor, fabricaProcessador(roteiro));
        QObject::connect(thread, &TThreadLeitura::statusAlterado, thread, [this](const QString &s) { status << s; });
    }

    // Starts the cycle and returns once it waits for the reader.
    bool iniciar()
    {
        criar();
        thread->LimparDadosCaixa();
        thread->start();
        // The first status is queued just before the cycle empties the receive fields; a reader text must come
        // after that.
        if (!QTest::qWaitFor([this] { return !status.isEmpty(); }, espera))
            return false;
        QTest::qWait(100);
        return true;
    }

    LeitorSerial *leitor() const { return dynamic_cast<LeitorSerial *>(&thread->leitor()); }

    QList<CaixaLida> lidas()
    {
        QMutexLocker trava(&mutex);
        return caixas;
    }

    ~Execucao()
    {
        if (!thread)
            return;
        if (!thread->isRunning()) {
            delete thread;
            return;
        }
        thread->solicitarParada();
        if (!QTest::qWaitFor([this] { return thread.isNull(); }, 10000))
            qWarning("reading thread did not end");
    }
};

} // namespace

class TstLeitorSerial : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pastas;
    ParSerial m_parLeitor;
    ParSerial m_parBalanca;
    Simulador m_leitor;
    Simulador m_balanca;
    // Another scale, on a TCP port of its own choosing.
    Simulador m_balancaDeRede;
    std::unique_ptr<TestPlant> m_plant;
    // m_plant holds the station fixture (not the demo plant).
    bool m_planta = false;

    // A fresh plant of the engine, with the station fixture and the station's peripherals.
    bool novaPlanta(int engine)
    {
        m_plant.reset();
        m_planta = false;
        m_plant = createPlant(db::Engine(engine));
        if (!m_plant)
            return false;
        m_plant->bindDataBase();
        prepararEstacao();
        parametrizarEstacao();
        m_planta = true;
        return true;
    }

    static QList<QVariantMap> linhasNovas() { return linhasProducaoAutomatica().mid(4); }

private slots:
    // Every device process starts here, before the test has threads: a process that forks while it runs threads
    // cannot be checked by the thread sanitizer.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        isolarPastasDoUsuario(m_pastas.path());
        QVERIFY2(m_parLeitor.iniciar(), qPrintable(m_parLeitor.erro));
        QVERIFY2(m_parBalanca.iniciar(), qPrintable(m_parBalanca.erro));
        definirAlias(QStringLiteral("COM1"), m_parBalanca.a);
        definirAlias(QStringLiteral("COM2"), m_parLeitor.a);
        QVERIFY2(m_balanca.balancaEm(m_parBalanca.b), qPrintable(m_balanca.erro));
        QVERIFY2(m_leitor.iniciar(QStringLiteral(KORVA_SIM_LEITOR), { QStringLiteral("--serial"), m_parLeitor.b }),
            qPrintable(m_leitor.erro));
        QVERIFY2(m_balancaDeRede.iniciar(QStringLiteral(KORVA_SIM_BALANCA),
                     { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--peso"), QStringLiteral("7.5"),
                         QStringLiteral("--intervalo"), QStringLiteral("20") }),
            qPrintable(m_balancaDeRede.erro));
    }

    void cleanupTestCase() { m_plant.reset(); }

    // One box through the reader and the scale: what the cycle is handed and the row a refusal leaves.
    void caixaPelaSerial_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QVariant>("janela");
        QTest::addColumn<bool>("balancaEnvia");
        QTest::addColumn<QString>("leitura");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<qint64>("linhaDoErro");

        const QString preZero = QStringLiteral("000000123000000000010012%");
        const QString preDesconhecida = QStringLiteral("000000123000000009910012%");
        const QString preInativa = QStringLiteral("000000123000000004810012%");
        const QVariant nulo(QMetaType(QMetaType::Int));
        for (const auto &[nome, engine] : motores()) {
            const auto linha = [&, nome = nome, engine = engine](const char *caso) -> QTestData & {
                return QTest::newRow(qPrintable(nome + QStringLiteral(", ") + QLatin1String(caso))) << engine;
            };
            linha("good box") << textoBom << QVariant(400) << true << textoBom + QStringLiteral("12345g") << QString()
                              << qint64(0);
            linha("reader text of 24") << textoBom.left(24) << QVariant(400) << true << zeros
                                       << Erros::ERROR_0019(textoBom.left(24)).texto << Linhas::Serial;
            linha("reader text of 26") << textoBom + QStringLiteral("7") << QVariant(400) << true << zeros
                                       << Erros::ERROR_0019(textoBom + QStringLiteral("7")).texto << Linhas::Serial;
            linha("zero pre-label") << preZero << QVariant(400) << true << preZero << Erros::ERROR_0001.texto
                                    << Linhas::Serial;
            linha("unknown pre-label") << preDesconhecida << QVariant(400) << true << preDesconhecida
                                       << Erros::ERROR_0004.texto << Linhas::Serial;
            linha("inactive line") << preInativa << QVariant(400) << true << preInativa << Erros::ERROR_0014.texto
                                   << Linhas::Inativa;
            linha("no weight in the window")
                << textoBom << QVariant(400) << false << textoBom << Erros::ERROR_0002.texto << Linhas::Serial;
            linha("window of 0: one pass")
                << textoBom << QVariant(0) << true << textoBom + QStringLiteral("12345g") << QString() << qint64(0);
            linha("window null: one pass")
                << textoBom << nulo << true << textoBom + QStringLiteral("12345g") << QString() << qint64(0);
            linha("window of 0, scale silent")
                << textoBom << QVariant(0) << false << textoBom << Erros::ERROR_0002.texto << Linhas::Serial;
        }
    }
    void caixaPelaSerial()
    {
        QFETCH(int, engine);
        QFETCH(QString, texto);
        QFETCH(QVariant, janela);
        QFETCH(bool, balancaEnvia);
        QFETCH(QString, leitura);
        QFETCH(QString, erro);
        QFETCH(qint64, linhaDoErro);

        if (!m_planta || int(m_plant->engine()) != engine)
            QVERIFY(novaPlanta(engine));
        definirJanela(janela);
        m_balanca.comando(balancaEnvia ? QStringLiteral("continua") : QStringLiteral("pausa"));
        const auto retomar = qScopeGuard([this] { m_balanca.comando(QStringLiteral("continua")); });
        if (!balancaEnvia)
            QTest::qWait(300);
        const qsizetype antes = linhasNovas().size();

        Execucao execucao;
        QVERIFY(execucao.iniciar());
        QVERIFY(execucao.leitor());
        if (balancaEnvia) // a window of 0 takes what the scale's field holds when it opens
            QTRY_VERIFY_WITH_TIMEOUT(!execucao.contexto->vRetornoComPortBalanca.ler().isEmpty(), espera);
        m_leitor.comando(texto);

        QTRY_COMPARE_WITH_TIMEOUT(execucao.lidas().size(), 1, espera);
        QCOMPARE(execucao.lidas().first().leitura, leitura);
        QCOMPARE(execucao.lidas().first().erro, erro);
        QTRY_VERIFY_WITH_TIMEOUT(execucao.status.contains(QStringLiteral("Lendo Peso...")), espera);
        if (erro.isEmpty()) {
            QCOMPARE(execucao.lidas().first().peso, 12.345);
            QCOMPARE(linhasNovas().size(), antes);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(linhasNovas().size(), antes + 1, espera);
        const QVariantMap linhaGravada = linhasNovas().last();
        QCOMPARE(linhaGravada.value(QStringLiteral("mensagem_erro")).toString(), erro);
        QCOMPARE(linhaGravada.value(QStringLiteral("string_plc")).toString(), leitura);
        QCOMPARE(linhaGravada.value(QStringLiteral("id_linha_producao")).toLongLong(), linhaDoErro);
    }

    // The default scale on the network: frames cut from the stream by the interpreter, and the reader's box
    // takes that scale's weight.
    void balancaDeRede_data() { addEngineRows(); }
    void balancaDeRede()
    {
        QFETCH(int, engine);
        QVERIFY(novaPlanta(engine));
        definirJanela(400);
        executar(QStringLiteral("UPDATE korva_pcp.parametro_balanca_item SET comunicacao = 'I', porta = NULL,"
                                " ip = '127.0.0.1', ip_porta = :porta, tamanho_buffer = 8"
                                " WHERE id_parametro_balanca_item = 1"),
            { { QStringLiteral("porta"), int(m_balancaDeRede.porta()) } });

        AvisosGravados avisos;
        Execucao execucao;
        QVERIFY(execucao.iniciar());
        QCOMPARE(execucao.leitor()->perifericos()->ssClientBalanca->socket().state(), QAbstractSocket::ConnectedState);
        QVERIFY(!execucao.leitor()->perifericos()->ComPortBalanca->aberto());
        QTRY_VERIFY_WITH_TIMEOUT(!execucao.contexto->vRetornossClientBalanca.ler().isEmpty(), espera);
        m_leitor.comando(textoBom);
        QTRY_COMPARE_WITH_TIMEOUT(execucao.lidas().size(), 1, espera);
        QCOMPARE(execucao.lidas().first().leitura, textoBom + QStringLiteral("7500g"));
        QCOMPARE(execucao.lidas().first().erro, QString());
        QCOMPARE(avisos.tomar(), QStringList());
    }

    // The demo plant's serial line as the demo wires it, with the station's own box step: the simulators' box is
    // recorded, the same pre-label again is refused as used, and a light box as below the item's weight.
    void demoComSimuladores_data() { addEngineRows(); }
    void demoComSimuladores()
    {
        QFETCH(int, engine);
        m_plant.reset();
        m_planta = false;
        m_plant = createPlant(db::Engine(engine), true);
        QVERIFY(m_plant);
        m_plant->bindDataBase();
        executar(
            QStringLiteral("UPDATE korva_pcp.linha_producao SET timeout_pesagem = 600 WHERE id_linha_producao = 5"));
        const auto pesoPadrao = qScopeGuard([this] { m_balanca.comando(QStringLiteral("peso 12.345")); });
        AvisosGravados avisos;
        // The label workers leave the plant once the thread has ended.
        const auto etiquetas = qScopeGuard([] { encerrarEtiquetas(); });
        ImpressoraArquivo impressora;
        Execucao execucao(QStringLiteral("Linha 05 - Balança e Leitor"), QStringLiteral("ESTACAO-TESTE"));
        execucao.roteiro->passoDaEstacao = true;
        apontarImpressora(*execucao.contexto, impressora.porta());
        QVERIFY(execucao.iniciar());
        const auto mensagens = [] {
            QStringList lista;
            for (const QVariantMap &linha : linhasProducaoAutomatica())
                if (linha.value(QStringLiteral("id_pre_etiqueta")).toLongLong() == 50101)
                    lista << linha.value(QStringLiteral("mensagem_erro")).toString();
            return lista;
        };
        // Product 1002 on the free pre-label 50101 of line 5, 12 pieces: 12.345 kg less the 0.45 kg box.
        const QString texto = QStringLiteral("0000010020000050101R1012%");
        m_leitor.comando(texto);
        QTRY_COMPARE_WITH_TIMEOUT(mensagens().size(), 1, espera);
        QCOMPARE(mensagens().first(), QStringLiteral("Gerado Lote Entrada"));
        const QVariantMap caixa = linhasProducaoAutomatica().last();
        QCOMPARE(caixa.value(QStringLiteral("string_plc")).toString(), texto + QStringLiteral("12345g"));
        // Read through and closed: a statement left open on SQLite would keep this connection on an old snapshot.
        const QVariantMap gravada
            = linha(QStringLiteral("SELECT peso, numero_caixa, id_tabela_pcp FROM korva_pcp.lote_entrada"
                                   " WHERE id_lote_entrada = :id"),
                { { QStringLiteral("id"), caixa.value(QStringLiteral("id_lote_entrada")) } });
        QCOMPARE(gravada.value(QStringLiteral("peso")).toDouble(), 11.895);
        QCOMPARE(gravada.value(QStringLiteral("numero_caixa")).toString(), QStringLiteral("000001"));
        QTRY_VERIFY_WITH_TIMEOUT(impressora.impresso().contains("^FD000001^FS"), espera);
        QCOMPARE(gravada.value(QStringLiteral("id_tabela_pcp")).toLongLong(), 105);

        // A reader text must come once the cycle waits again (it empties the reader's field before each box).
        const auto aguardaDeNovo = [&](int vezes) {
            QTRY_COMPARE_WITH_TIMEOUT(
                execucao.status.count(QStringLiteral("ERP Disponível - Aguardando...")), vezes, espera);
            QTest::qWait(200);
        };
        aguardaDeNovo(2);
        m_leitor.comando(texto);
        QTRY_COMPARE_WITH_TIMEOUT(mensagens().size(), 2, espera);
        QCOMPARE(mensagens().last(), Erros::ERROR_0005.texto);

        m_balanca.comando(QStringLiteral("peso 5"));
        aguardaDeNovo(3);
        m_leitor.comando(QStringLiteral("0000010020000050102R1012%"));
        QTRY_VERIFY_WITH_TIMEOUT(
            linhasProducaoAutomatica().last().value(QStringLiteral("id_pre_etiqueta")) == 50102, espera);
        QCOMPARE(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString(),
            Erros::ERROR_0008.texto);
        QCOMPARE(avisos.tomar(), QStringList());
    }

    // A station that cannot weigh is told so once, and no thread is created.
    void semBalancaNaoCriaThread_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("alteracao");
        QTest::addColumn<QString>("aviso");
        for (const auto &[nome, engine] : motores()) {
            QTest::newRow(qPrintable(nome + QStringLiteral(", no default scale item")))
                << engine << QStringLiteral("UPDATE korva_pcp.parametro_balanca_item SET padrao = 0")
                << QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.");
            QTest::newRow(qPrintable(nome + QStringLiteral(", station without serial ports")))
                << engine << QStringLiteral("UPDATE korva_pcp.parametro_balanca SET terminal_sem_porta_serial = 1")
                << QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.");
        }
    }
    void semBalancaNaoCriaThread()
    {
        QFETCH(int, engine);
        QFETCH(QString, alteracao);
        QFETCH(QString, aviso);
        QVERIFY(novaPlanta(engine));
        executar(alteracao);
        AvisosGravados avisos;
        Execucao execucao;
        QVERIFY_THROWS_EXCEPTION(AbortoSilencioso, execucao.criar());
        QVERIFY(!execucao.thread);
        QCOMPARE(avisos.tomar(), QStringList { aviso });
    }

    // In the window: the warning and nothing else; the window stays ready to start.
    void janelaFicaParadaSemMensagem()
    {
        QVERIFY(novaPlanta(int(db::Engine::Sqlite)));
        // The window names the station after this machine, which has no scale here.
        AvisosGravados avisos;
        QStringList erros;
        setExceptionHandler([&](QObject *, const std::exception &erro) { erros << messageOf(erro); });
        const auto restaurar = qScopeGuard([] { setExceptionHandler({}); });
        TF_ProducaoAutomatizada janela;
        janela.show();
        QVERIFY(QTest::qWaitForWindowExposed(&janela));
        janela.escolherLinha(janela.DBLookupComboBox1->findText(QStringLiteral("Linha Serial")));
        QTest::mouseClick(janela.btnInicio, Qt::LeftButton);
        QCOMPARE(avisos.tomar(),
            QStringList { QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.") });
        QCOMPARE(erros, QStringList());
        QVERIFY(!janela.threadLeitura());
        QCOMPARE(janela.btnInicio->text(), QStringLiteral("Iniciar"));
    }

    // One component per port; the default item's port is opened with that item's own settings, whatever the
    // ports before it hold.
    void listaDeBalancas_data() { addEngineRows(); }
    void listaDeBalancas()
    {
        QFETCH(int, engine);
        QVERIFY(novaPlanta(engine));
        definirAlias(QStringLiteral("COM5"), m_parBalanca.a);
        const auto semAlias = qScopeGuard([] { definirAlias(QStringLiteral("COM5"), QString()); });
        // COM1: a serial scale; COM3: a device of another kind; COM5: the default scale at 4800; no port: a
        // network scale.
        executar(QStringLiteral("UPDATE korva_pcp.parametro_balanca_item SET padrao = 0"));
        executar(QStringLiteral("INSERT INTO korva_pcp.parametro_balanca_item (id_parametro_balanca_item,"
                                " id_parametro_balanca, id_balanca, padrao, comunicacao, porta, bits_segundos)"
                                " VALUES (2, 1, 1, 0, 'X', 'COM3', NULL), (3, 1, 1, 1, 'S', 'COM5', 4800),"
                                " (4, 1, 1, 0, 'I', NULL, NULL)"));
        executar(QStringLiteral("UPDATE korva_pcp.parametro_balanca_item SET ip = '127.0.0.1', ip_porta = 9"
                                " WHERE id_parametro_balanca_item = 4"));

        Execucao execucao;
        execucao.criar();
        PerifericosSerial &perifericos = *execucao.leitor()->perifericos();
        QCOMPARE(perifericos.FListaDeBalanca.keys(), (QList<int> { 0, 2, 3 }));
        QCOMPARE(perifericos.FListaDeBalanca.value(0)->tipo(), peripherals::LinkDispositivo::Tipo::Serial);
        QCOMPARE(perifericos.FListaDeBalanca.value(3)->tipo(), peripherals::LinkDispositivo::Tipo::TcpCliente);
        QCOMPARE(static_cast<peripherals::LinkDispositivo *>(perifericos.ComPortBalanca),
            perifericos.FListaDeBalanca.value(2));
        QVERIFY(perifericos.ComPortBalanca->aberto());
        QCOMPARE(perifericos.ComPortBalanca->porta().porta(), QStringLiteral("COM5"));
        QCOMPARE(perifericos.ComPortBalanca->porta().baudRate(), 4800);
        QCOMPARE(perifericos.parametroPeriferico.id_parametro_balanca_item.toLongLong(), 3);
        QVERIFY(perifericos.ComPortLeitor->aberto());
    }

    // "TODAS" runs with the first supplier that has lines for the user, and as a serial station without any.
    void fornecedorDeTodas_data() { addEngineRows(); }
    void fornecedorDeTodas()
    {
        QFETCH(int, engine);
        QVERIFY(novaPlanta(engine));
        {
            Execucao execucao(QStringLiteral("TODAS"));
            execucao.criar();
            QCOMPARE(execucao.thread->execucao().vEsteira, QStringLiteral("Torfresma"));
            QVERIFY(!execucao.leitor());
        }
        executar(QStringLiteral("DELETE FROM korva_pcp.usuario_linha_producao WHERE id_linha_producao = :linha"),
            { { QStringLiteral("linha"), Linhas::Torfresma } });
        Execucao execucao(QStringLiteral("TODAS"));
        execucao.criar();
        QVERIFY(execucao.thread->execucao().vEsteira.isEmpty());
        QVERIFY(execucao.leitor());
    }

    // Outside a weighing window the interpreter is not asked; inside, any weight it holds is the reading.
    void leituraGenerica()
    {
        QVERIFY(novaPlanta(int(db::Engine::Sqlite)));
        Execucao execucao;
        execucao.criar();
        PerifericosSerial &perifericos = *execucao.leitor()->perifericos();
        double peso = 5;
        QCOMPARE(perifericos.LeituraGenerica(execucao.thread->parada(), QStringLiteral("S 012345"), peso), QString());
        QCOMPARE(peso, 5.0);
        perifericos.pesagemAtiva = true;
        QCOMPARE(perifericos.LeituraGenerica(execucao.thread->parada(), QStringLiteral("M 007250"), peso),
            QStringLiteral("7,25"));
        QVERIFY(!perifericos.objBalanca.PesoEstavel());
        QCOMPARE(peso, 7.25);
        perifericos.pesagemAtiva = false;
    }
};

QTEST_MAIN(TstLeitorSerial)
#include "tst_leitorserial.moc"
