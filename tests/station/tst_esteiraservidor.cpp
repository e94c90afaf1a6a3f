// The Torfresma and WR Automação conveyors end to end: the station's reading thread listens on loopback, the
// simulated conveyors connect to it, send their texts and print the answers they get, on a real plant of each
// engine. The box step records what the reading hands it (a box it does not refuse counts as recorded).

#include "AvisoPeriferico.h"
#include "CatalogoErros.h"
#include "EsteiraTeste.h"
#include "Fornecedor.h"
#include "LeitorServidorEsteira.h"
#include "LinkTcpServidor.h"
#include "StationSettings.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <condition_variable>
#include <mutex>

Q_DECLARE_METATYPE(korva::station::ErroCaixa)

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

constexpr int espera = 20000;

const QString caixaBoa = QStringLiteral("caixa 1234 57 12 12.5");
const QString leituraBoa = QStringLiteral("0000012340000000057R1012%12500g");
const QString outraCaixa = QStringLiteral("caixa 123 57 12 7.25");
const QString outraLeitura = QStringLiteral("0000001230000000057R1012%7250g");
const QString gravada = QStringLiteral("200: Transação OK");

// The number of the simulator's newest connection (it numbers them from 1 for its whole life).
QString ultimaConexao(Simulador &esteira)
{
    const QStringList conectados = esteira.saida().filter(QRegularExpression(QStringLiteral("^CONECTADO ")));
    return conectados.isEmpty() ? QString() : conectados.last().section(QLatin1Char(' '), 1);
}

// A conveyor of the test's own on loopback, connecting from the address de.
std::unique_ptr<QTcpSocket> conectar(quint16 porta, const QString &de = QStringLiteral("127.0.0.1"))
{
    auto cliente = std::make_unique<QTcpSocket>();
    cliente->bind(QHostAddress(de), 0);
    cliente->connectToHost(QHostAddress::LocalHost, porta);
    return cliente;
}

bool fechado(QTcpSocket &cliente)
{
    return QTest::qWaitFor([&] { return cliente.state() == QAbstractSocket::UnconnectedState; }, espera);
}

void definirHost(qint64 linha, const QVariant &host)
{
    executar(QStringLiteral("UPDATE korva_pcp.linha_producao SET host_automatizacao = :host"
                            " WHERE id_linha_producao = :linha"),
        { { QStringLiteral("host"), host }, { QStringLiteral("linha"), linha } });
}

// The line's port, with the port's settings; the line (back on port original) and the settings return as they
// were when the guard goes.
auto portaPropria(
    qint64 linha, quint16 porta, quint16 original, const QVariantMap &ajustes, const QVariant &host = QVariant())
{
    definirPorta(linha, porta);
    definirHost(linha, host);
    {
        const auto settings = stationSettings();
        for (auto it = ajustes.begin(); it != ajustes.end(); ++it)
            settings->setValue(QStringLiteral("conveyor/") + it.key(), it.value());
    }
    return qScopeGuard([linha, original] {
        definirPorta(linha, original);
        definirHost(linha, QVariant());
        stationSettings()->remove(QStringLiteral("conveyor"));
    });
}

// Holds the reading thread in the box step until released, so that texts pile up in the queue. Declared before
// the run (the step uses it to the end); the guard reter() gives, declared after it, releases the thread before
// the run ends, so that a failing check does not leave it held.
class PassoRetido
{
public:
    auto reter(ExecucaoEsteira &execucao)
    {
        execucao.estado->antes = [this] {
            std::unique_lock trava(m_mutex);
            m_dentro = true;
            m_condicao.wait(trava, [this] { return m_liberado; });
        };
        return qScopeGuard([this] { liberar(); });
    }
    // Serves this thread's events meanwhile: the station's links live on it.
    bool aguardarDentro()
    {
        return QTest::qWaitFor(
            [this] {
                std::lock_guard trava(m_mutex);
                return m_dentro;
            },
            espera);
    }
    void liberar()
    {
        {
            std::lock_guard trava(m_mutex);
            m_liberado = true;
        }
        m_condicao.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condicao;
    bool m_dentro = false;
    bool m_liberado = false;
};

QString descricao(const QString &fornecedor)
{
    return fornecedor == Fornecedor::Torfresma ? QStringLiteral("Linha Torfresma") : QStringLiteral("Linha WR");
}

} // namespace

class TstEsteiraServidor : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;
    quint16 m_portaTorfresma = 0;
    quint16 m_portaWR = 0;
    Simulador m_torfresma;
    Simulador m_wr;
    PlantaEsteiras m_plant;

    bool planta(int engine) { return m_plant.usar(engine, portaLivre(), m_portaTorfresma, m_portaWR); }

    Simulador &simulador(const QString &fornecedor) { return fornecedor == Fornecedor::Torfresma ? m_torfresma : m_wr; }

    // A run on the supplier's line, once its conveyor has connected.
    bool iniciar(ExecucaoEsteira &execucao, const QString &fornecedor)
    {
        Simulador &esteira = simulador(fornecedor);
        const qsizetype antes = conectados(esteira);
        if (!execucao.iniciar(descricao(fornecedor)))
            return false;
        return conectadas(execucao, esteira, antes + 1);
    }

    static qsizetype conectados(Simulador &esteira)
    {
        return esteira.saida().filter(QRegularExpression(QStringLiteral("^CONECTADO "))).size();
    }

    // Both ends of the connections: the station has accepted them and the conveyor has taken them as its own. A
    // command that reaches the conveyor before it has would find no connection to send on, and the text is lost.
    static bool conectadas(ExecucaoEsteira &execucao, Simulador &esteira, qsizetype conectadosAte)
    {
        return QTest::qWaitFor(
            [&] { return servidor(execucao)->conexoes() >= 1 && conectados(esteira) >= conectadosAte; }, espera);
    }

    static peripherals::LinkTcpServidor *servidor(ExecucaoEsteira &execucao)
    {
        return dynamic_cast<LeitorServidorEsteira &>(execucao.thread->leitor()).ssServerAutomatizacao();
    }

    // What the conveyor got after its first `antes` chunks, as "<connection> <text>" with the chunks of one
    // connection joined (answers carry no delimiter, so TCP may merge two), once the texts are as long as
    // `esperado`'s.
    static QStringList recebido(Simulador &esteira, qsizetype antes, const QStringList &esperado)
    {
        const qsizetype tamanho = esperado.join(QString()).size();
        QStringList juntas;
        const auto juntar = [&] {
            juntas.clear();
            qsizetype lido = 0;
            for (const QString &resposta : respostas(esteira).mid(antes)) {
                const QString conexao = resposta.section(QLatin1Char(' '), 0, 0);
                const QString texto = resposta.section(QLatin1Char(' '), 1);
                lido += texto.size();
                if (!juntas.isEmpty() && juntas.last().section(QLatin1Char(' '), 0, 0) == conexao)
                    juntas.last() += texto;
                else
                    juntas << conexao + QLatin1Char(' ') + texto;
            }
            return lido >= tamanho;
        };
        // Fewer answers than awaited show in the comparison that follows.
        (void)QTest::qWaitFor(juntar, espera);
        return juntas;
    }

    // The same, without the connections.
    static QString textoRecebido(Simulador &esteira, qsizetype antes, const QStringList &esperado)
    {
        QString texto;
        for (const QString &resposta : recebido(esteira, antes, esperado))
            texto += resposta.section(QLatin1Char(' '), 1);
        return texto;
    }

private slots:
    // The conveyors start before the test has threads (the thread sanitizer cannot follow a fork among threads);
    // they keep trying to connect to their ports, where each run of the station listens.
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        m_portaTorfresma = portaLivre();
        m_portaWR = portaLivre();
        const auto argumentos = [](quint16 porta) {
            return QStringList { QStringLiteral("--porta"), QString::number(porta), QStringLiteral("--reconexao"),
                QStringLiteral("100") };
        };
        QVERIFY2(m_torfresma.iniciar(QStringLiteral(KORVA_SIM_TORFRESMA), argumentos(m_portaTorfresma)),
            qPrintable(m_torfresma.erro));
        QVERIFY2(m_wr.iniciar(QStringLiteral(KORVA_SIM_WR), argumentos(m_portaWR)), qPrintable(m_wr.erro));
    }
    void cleanupTestCase() { m_plant.descartar(); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }

    // One conveyor text: what the box step gets, the row a refusal leaves, the answer the conveyor gets byte for
    // byte in Latin-1 (the answers compared are the simulator's bytes read as Latin-1), and the next box read.
    void textoDaEsteira_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("leitura");
        QTest::addColumn<ErroCaixa>("erro");
        for (const auto &[nome, engine] : motores()) {
            const auto caso
                = [&, nome = nome, engine = engine](const QString &fornecedor, const char *titulo) -> QTestData & {
                return QTest::newRow(qPrintable(
                           nome + QStringLiteral(", ") + fornecedor + QStringLiteral(", ") + QLatin1String(titulo)))
                    << engine << fornecedor;
            };
            const QString torfresma = Fornecedor::Torfresma;
            const QString wr = Fornecedor::WRAutomacao;
            caso(torfresma, "box") << caixaBoa << leituraBoa << ErroCaixa();
            caso(torfresma, "ERRO1") << QStringLiteral("falha 1") << QStringLiteral("ERRO1") << Erros::ERROR_0024;
            caso(torfresma, "ERRO2") << QStringLiteral("falha 2") << QStringLiteral("ERRO2") << Erros::ERROR_0025;
            caso(torfresma, "ERRO3") << QStringLiteral("falha 3") << QStringLiteral("ERRO3") << Erros::ERROR_0026;
            caso(torfresma, "ERRO4") << QStringLiteral("falha 4") << QStringLiteral("ERRO4") << Erros::ERROR_0027;
            caso(torfresma, "marker inside a text")
                << QStringLiteral("texto 00ERRO2;leitor") << QStringLiteral("00ERRO2;leitor") << Erros::ERROR_0025;
            caso(wr, "box") << caixaBoa << leituraBoa << ErroCaixa();
            caso(wr, "NO READ") << QStringLiteral("falha") << QStringLiteral("NO READ") << Erros::ERROR_0028;
        }
    }
    void textoDaEsteira()
    {
        QFETCH(int, engine);
        QFETCH(QString, fornecedor);
        QFETCH(QString, comando);
        QFETCH(QString, leitura);
        QFETCH(ErroCaixa, erro);
        QVERIFY(planta(engine));
        Simulador &esteira = simulador(fornecedor);
        const qsizetype antes = linhasNovas().size();
        const qsizetype respondidas = respostas(esteira).size();

        ExecucaoEsteira execucao;
        QVERIFY(iniciar(execucao, fornecedor));
        esteira.comando(comando);
        QVERIFY(execucao.aguardarCaixas(1));
        QCOMPARE(execucao.caixas().first().leitura, leitura);
        QCOMPARE(execucao.caixas().first().erro, erro.texto);
        QTRY_VERIFY_WITH_TIMEOUT(execucao.log().contains(QStringLiteral("String Lida Atual = ") + leitura), espera);
        QVERIFY(execucao.log().contains(QStringLiteral("FStringAnterior   = ")));
        if (!erro.vazio()) {
            QTRY_COMPARE_WITH_TIMEOUT(linhasNovas().size(), antes + 1, espera);
            QCOMPARE(ultimaMensagem(), erro.texto);
            QCOMPARE(linhasNovas().last().value(QStringLiteral("string_plc")).toString(), leitura);
        }

        // The next box is read as the conveyor sends it.
        esteira.comando(outraCaixa);
        QVERIFY(execucao.aguardarCaixas(2));
        QCOMPARE(execucao.caixas().at(1).leitura, outraLeitura);
        QCOMPARE(execucao.caixas().at(1).erro, QString());

        if (fornecedor == Fornecedor::Torfresma) {
            const QString primeira = erro.vazio() ? gravada : QStringLiteral("400: ") + erro.texto;
            QCOMPARE(textoRecebido(esteira, respondidas, { primeira, gravada }), primeira + gravada);
        } else {
            // WR Automação hears only of a broken cycle.
            QTest::qWait(300);
            QCOMPARE(respostas(esteira).size(), respondidas);
        }
    }

    // A string equal to the one last taken is not processed again, and not answered again.
    void textoRepetido_data() { addEngineRows(); }
    void textoRepetido()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const qsizetype respondidas = respostas(m_torfresma).size();
        ExecucaoEsteira execucao;
        QVERIFY(iniciar(execucao, Fornecedor::Torfresma));
        m_torfresma.comando(caixaBoa);
        m_torfresma.comando(caixaBoa);
        m_torfresma.comando(outraCaixa);
        QVERIFY(execucao.aguardarCaixas(2));
        QTest::qWait(200);
        QCOMPARE(execucao.caixas().size(), 2);
        QCOMPARE(execucao.caixas().at(0).leitura, leituraBoa);
        QCOMPARE(execucao.caixas().at(1).leitura, outraLeitura);
        QCOMPARE(textoRecebido(m_torfresma, respondidas, { gravada, gravada }), gravada + gravada);
        QTRY_COMPARE_WITH_TIMEOUT(
            execucao.log().count(QStringLiteral("Texto repetido da esteira ignorado: ") + leituraBoa), 1, espera);
    }

    // A cycle broken by an unexpected error answers "500: " with the error and its message, on both conveyors,
    // and ends the run with its row.
    void cicloInterrompido_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("fornecedor");
        for (const auto &[nome, engine] : motores()) {
            for (const QString &fornecedor : { Fornecedor::Torfresma, Fornecedor::WRAutomacao })
                QTest::newRow(qPrintable(nome + QStringLiteral(", ") + fornecedor)) << engine << fornecedor;
        }
    }
    void cicloInterrompido()
    {
        QFETCH(int, engine);
        QFETCH(QString, fornecedor);
        QVERIFY(planta(engine));
        Simulador &esteira = simulador(fornecedor);
        const qsizetype respondidas = respostas(esteira).size();
        const QString mensagem = QStringLiteral("sem conexão com o banco");
        const QString esperado = Erros::ERROR_9999_com(mensagem).texto;

        ExecucaoEsteira execucao;
        QVERIFY(iniciar(execucao, fornecedor));
        {
            QMutexLocker trava(&execucao.estado->mutex);
            execucao.estado->excecao = mensagem;
        }
        esteira.comando(caixaBoa);
        QTRY_VERIFY_WITH_TIMEOUT(execucao.thread.isNull(), espera);
        QVERIFY(execucao.contexto->vErroThread);
        QCOMPARE(ultimaMensagem(), esperado);
        QCOMPARE(textoRecebido(esteira, respondidas, { QStringLiteral("500: ") + esperado }),
            QStringLiteral("500: ") + esperado);
    }

    // The conveyor comes back on a new connection while the old one still looks open: the answer goes where the
    // box came from, not to the first connection.
    void respostaNaConexaoDoTexto_data() { addEngineRows(); }
    void respostaNaConexaoDoTexto()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const qsizetype respondidas = respostas(m_torfresma).size();
        ExecucaoEsteira execucao;
        QVERIFY(iniciar(execucao, Fornecedor::Torfresma));
        QTRY_VERIFY_WITH_TIMEOUT(!ultimaConexao(m_torfresma).isEmpty(), espera);
        const QString antiga = ultimaConexao(m_torfresma);
        m_torfresma.comando(QStringLiteral("nova-conexao"));
        QTRY_COMPARE_WITH_TIMEOUT(servidor(execucao)->conexoes(), 2, espera);
        QTRY_VERIFY_WITH_TIMEOUT(ultimaConexao(m_torfresma) != antiga, espera);
        m_torfresma.comando(QStringLiteral("falha 3"));
        // "ç" and "õ" of the error text travel as the single bytes E7 and F5.
        const QString resposta = QStringLiteral("400: ") + Erros::ERROR_0026.texto;
        QCOMPARE(recebido(m_torfresma, respondidas, { resposta }),
            QStringList { ultimaConexao(m_torfresma) + QLatin1Char(' ') + resposta });
        QCOMPARE(servidor(execucao)->conexoes(), 2);
    }

    // The conveyor restarts: the station keeps listening, the diagnostic log tells the loss and the return once
    // each, no row is written meanwhile, and the next box is read and answered on the new connection.
    void esteiraReinicia_data() { addEngineRows(); }
    void esteiraReinicia()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const qsizetype antes = linhasNovas().size();
        const qsizetype respondidas = respostas(m_torfresma).size();
        ExecucaoEsteira execucao;
        QVERIFY(iniciar(execucao, Fornecedor::Torfresma));
        QTRY_VERIFY_WITH_TIMEOUT(!ultimaConexao(m_torfresma).isEmpty(), espera);
        const QString antiga = ultimaConexao(m_torfresma);
        m_torfresma.comando(QStringLiteral("reiniciar 500"));
        QTRY_COMPARE_WITH_TIMEOUT(
            execucao.log().filter(QStringLiteral("Esteira Torfresma conectada")).size(), 2, espera);
        QCOMPARE(execucao.log().filter(QStringLiteral("Esteira Torfresma desconectada")).size(), 1);
        QCOMPARE(linhasNovas().size(), antes);

        m_torfresma.comando(caixaBoa);
        QVERIFY(execucao.aguardarCaixas(1));
        const QString nova = ultimaConexao(m_torfresma);
        QVERIFY(nova != antiga);
        QCOMPARE(recebido(m_torfresma, respondidas, { gravada }), QStringList { nova + QLatin1Char(' ') + gravada });
    }

    // Texts beyond the queue's bound while a box is being recorded are not dropped unseen: each one that fitted is
    // read in order, and those that did not become one refused box with their count and the first of them.
    void filaCheia_data() { addEngineRows(); }
    void filaCheia()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        // The default settings: a conveyor alone has the whole queue.
        const auto restaurar = portaPropria(LinhasEsteira::WR, m_portaWR, m_portaWR, {});
        const qsizetype antes = linhasNovas().size();
        PassoRetido passo;
        ExecucaoEsteira execucao;
        const auto soltar = passo.reter(execucao);
        QVERIFY(execucao.iniciar(descricao(Fornecedor::WRAutomacao)));
        const auto enviar = [&](int numero) {
            execucao.contexto->ssServerAutomatizacaoClientRead({ QStringLiteral("CAIXA-%1").arg(numero), 1, 0 });
        };
        enviar(0);
        QVERIFY(passo.aguardarDentro());
        for (int numero = 1; numero <= FilaEsteira::Limite + 3; ++numero)
            enviar(numero);
        passo.liberar();

        QVERIFY(execucao.aguardarCaixas(FilaEsteira::Limite + 2));
        const QList<CaixaProcessada> caixas = execucao.caixas();
        for (int numero = 0; numero <= FilaEsteira::Limite; ++numero)
            QCOMPARE(caixas.at(numero).leitura, QStringLiteral("CAIXA-%1").arg(numero));
        const QString perda
            = Erros::ERROR_9999_com(QStringLiteral("Fila da esteira cheia: 3 texto(s) recebido(s) e não processado(s)"))
                  .texto;
        QCOMPARE(caixas.last().erro, perda);
        QTRY_COMPARE_WITH_TIMEOUT(linhasNovas().size(), antes + 1, espera);
        QCOMPARE(ultimaMensagem(), perda);
        QCOMPARE(linhasNovas().last().value(QStringLiteral("string_plc")).toString(),
            QStringLiteral("CAIXA-%1").arg(FilaEsteira::Limite + 1));
    }

    // The port cannot be opened (another program holds it, the line has none, the listen address setting is not
    // an address): the operator is warned with the reason, and the thread runs anyway; a bad address never opens
    // the port wider.
    void portaNaoAbre_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("ocupada");
        QTest::addColumn<QString>("endereco");
        QTest::addColumn<QString>("motivo");
        for (const auto &[nome, engine] : motores()) {
            QTest::newRow(qPrintable(nome + QStringLiteral(", port taken")))
                << engine << true << QString() << QString();
            QTest::newRow(qPrintable(nome + QStringLiteral(", no port")))
                << engine << false << QString() << QStringLiteral("Porta inválida: 0");
            QTest::newRow(qPrintable(nome + QStringLiteral(", bad listen address")))
                << engine << false << QStringLiteral("10.0.0.300")
                << QStringLiteral("Endereço de escuta inválido: 10.0.0.300");
        }
    }
    void portaNaoAbre()
    {
        QFETCH(int, engine);
        QFETCH(bool, ocupada);
        QFETCH(QString, endereco);
        QFETCH(QString, motivo);
        QVERIFY(planta(engine));
        QTcpServer ocupante;
        QVERIFY(ocupante.listen(QHostAddress::Any, 0));
        const quint16 porta = ocupada ? ocupante.serverPort() : endereco.isEmpty() ? 0 : m_portaWR;
        QVariantMap ajustes;
        if (!endereco.isEmpty())
            ajustes.insert(QStringLiteral("listenAddress"), endereco);
        const auto restaurar = portaPropria(LinhasEsteira::WR, porta, m_portaWR, ajustes);

        AvisosGravados avisos;
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(descricao(Fornecedor::WRAutomacao)));
        const QList<peripherals::AvisoPeriferico> vistos = avisos.tomarAvisos();
        QCOMPARE(vistos.size(), 1);
        const QString inicio = QStringLiteral("Não foi possível abrir a porta de comunicação \"");
        if (motivo.isEmpty())
            QVERIFY2(vistos.first().texto.startsWith(inicio) && vistos.first().texto.size() > inicio.size(),
                qPrintable(vistos.first().texto));
        else
            QCOMPARE(vistos.first().texto, inicio + motivo);
        QCOMPARE(vistos.first().titulo, QStringLiteral(".:: Advertência ::."));
        QVERIFY(!servidor(execucao)->aberto());
        QVERIFY(execucao.thread->isRunning());
    }

    // The demo plant's Torfresma and WR Automação lines with the simulated conveyors, as the demo runs them (the
    // ports aside): a box on a free pre-label and the conveyor's failure, with the answers each conveyor gets.
    void demo_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("caixa");
        QTest::addColumn<QString>("leitura");
        QTest::addColumn<QString>("falha");
        QTest::addColumn<ErroCaixa>("erro");
        QTest::addColumn<QString>("respostas");
        for (const auto &[nome, engine] : motores()) {
            QTest::newRow(qPrintable(nome + QStringLiteral(", line 3, Torfresma")))
                << engine << Fornecedor::Torfresma << QStringLiteral("caixa 1005 30004 12 10.4")
                << QStringLiteral("0000010050000030004R1012%10400g") << QStringLiteral("falha 3") << Erros::ERROR_0026
                << gravada + QStringLiteral("400: ") + Erros::ERROR_0026.texto;
            QTest::newRow(qPrintable(nome + QStringLiteral(", line 4, WR Automação")))
                << engine << Fornecedor::WRAutomacao << QStringLiteral("caixa 1003 40004 12 12.45")
                << QStringLiteral("0000010030000040004R1012%12450g") << QStringLiteral("falha") << Erros::ERROR_0028
                << QString();
        }
    }
    void demo()
    {
        QFETCH(int, engine);
        QFETCH(QString, fornecedor);
        QFETCH(QString, caixa);
        QFETCH(QString, leitura);
        QFETCH(QString, falha);
        QFETCH(ErroCaixa, erro);
        QFETCH(QString, respostas);
        QVERIFY(m_plant.demo(engine));
        // Lines 3 and 4 of the demo.
        definirPorta(3, m_portaTorfresma);
        definirPorta(4, m_portaWR);
        Simulador &esteira = simulador(fornecedor);
        const qsizetype respondidas = ::respostas(esteira).size();
        const qsizetype antes = linhasProducaoAutomatica().size();

        ExecucaoEsteira execucao;
        const qsizetype conectadosAntes = conectados(esteira);
        QVERIFY(
            execucao.iniciar(fornecedor == Fornecedor::Torfresma ? QStringLiteral("Linha 03 - Esteira Torfresma")
                                                                 : QStringLiteral("Linha 04 - Esteira WR Automação")));
        QVERIFY(conectadas(execucao, esteira, conectadosAntes + 1));
        esteira.comando(caixa);
        esteira.comando(falha);
        QVERIFY(execucao.aguardarCaixas(2));
        QCOMPARE(execucao.caixas().first().leitura, leitura);
        QCOMPARE(execucao.caixas().last().erro, erro.texto);
        QTRY_COMPARE_WITH_TIMEOUT(linhasProducaoAutomatica().size(), antes + 1, espera);
        QCOMPARE(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString(), erro.texto);
        if (respostas.isEmpty()) {
            QTest::qWait(300);
            QCOMPARE(::respostas(esteira).size(), respondidas);
        } else {
            QCOMPARE(textoRecebido(esteira, respondidas, { respostas }), respostas);
        }
    }

    // A connection the port refuses (a peer other than the line's conveyor, one past the connections allowed) is
    // closed before a byte of it is read, and said once in the diagnostic log however often it retries; the
    // conveyor itself is read as usual (past the limit, once a connection has gone).
    void conexaoRecusada_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("porHost");
        QTest::addColumn<QString>("recusa");
        for (const auto &[nome, engine] : motores()) {
            QTest::newRow(qPrintable(nome + QStringLiteral(", another host")))
                << engine << true << QStringLiteral("Conexão recusada de 127.0.0.1: a esteira da linha é 127.0.0.2");
            QTest::newRow(qPrintable(nome + QStringLiteral(", past the limit")))
                << engine << false << QStringLiteral("Conexão recusada de 127.0.0.1: limite de 2 conexões");
        }
    }
    void conexaoRecusada()
    {
        QFETCH(int, engine);
        QFETCH(bool, porHost);
        QFETCH(QString, recusa);
        QVERIFY(planta(engine));
        const quint16 porta = portaLivre();
        const auto restaurar = portaPropria(LinhasEsteira::WR, porta, m_portaWR,
            { { QStringLiteral("maxConnections"), 2 } }, porHost ? QVariant(QStringLiteral("127.0.0.2")) : QVariant());
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(descricao(Fornecedor::WRAutomacao)));
        std::unique_ptr<QTcpSocket> primeira;
        std::unique_ptr<QTcpSocket> segunda;
        if (!porHost) {
            primeira = conectar(porta);
            segunda = conectar(porta);
            QTRY_COMPARE_WITH_TIMEOUT(servidor(execucao)->conexoes(), 2, espera);
        }
        for (int vez = 0; vez < 3; ++vez) {
            const auto recusada = conectar(porta);
            recusada->write("RECUSADA\n");
            QVERIFY(fechado(*recusada));
        }
        if (!porHost) {
            QCOMPARE(servidor(execucao)->conexoes(), 2);
            primeira->abort();
            QTRY_COMPARE_WITH_TIMEOUT(servidor(execucao)->conexoes(), 1, espera);
        }
        const auto esteira = conectar(porta, porHost ? QStringLiteral("127.0.0.2") : QStringLiteral("127.0.0.1"));
        QVERIFY(esteira->waitForConnected(espera));
        esteira->write("CAIXA-1\n");
        QVERIFY(execucao.aguardarCaixas(1));
        QCOMPARE(execucao.caixas().first().leitura, QStringLiteral("CAIXA-1"));
        const QString linha = QStringLiteral("Esteira WR Automação: ") + recusa;
        QTRY_VERIFY_WITH_TIMEOUT(execucao.log().contains(linha), espera);
        QCOMPARE(execucao.log().count(linha), 1);
        QCOMPARE(execucao.caixas().size(), 1);
    }

    // A connection that sends nothing for longer than the setting is closed and said in the log.
    void conexaoOciosa_data() { addEngineRows(); }
    void conexaoOciosa()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const quint16 porta = portaLivre();
        const auto restaurar
            = portaPropria(LinhasEsteira::WR, porta, m_portaWR, { { QStringLiteral("idleTimeoutSeconds"), 1 } });
        ExecucaoEsteira execucao;
        QVERIFY(execucao.iniciar(descricao(Fornecedor::WRAutomacao)));
        const auto calada = conectar(porta);
        QVERIFY(calada->waitForConnected(espera));
        QVERIFY(fechado(*calada));
        QTRY_VERIFY_WITH_TIMEOUT(!execucao.log()
                                      .filter(QRegularExpression(QStringLiteral(
                                          "Esteira WR Automação: conexão \\d+ encerrada por inatividade")))
                                      .isEmpty(),
            espera);
        QCOMPARE(servidor(execucao)->conexoes(), 0);
    }

    // One connection floods the queue while a box is being recorded: it gets only its share, the rest of its
    // texts become one refused box answered on that connection, and the other connection's boxes are all read
    // and answered on their own connection as recorded.
    void filaRepartida_data() { addEngineRows(); }
    void filaRepartida()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const quint16 porta = portaLivre();
        const auto restaurar
            = portaPropria(Linhas::Torfresma, porta, m_portaTorfresma, { { QStringLiteral("maxConnections"), 2 } });
        const int cota = FilaEsteira::Limite / 2;
        PassoRetido passo;
        ExecucaoEsteira execucao;
        const auto soltar = passo.reter(execucao);
        QVERIFY(execucao.iniciar(descricao(Fornecedor::Torfresma)));
        const auto enchente = conectar(porta);
        const auto outra = conectar(porta);
        QVERIFY(enchente->waitForConnected(espera) && outra->waitForConnected(espera));
        QTRY_COMPARE_WITH_TIMEOUT(servidor(execucao)->conexoes(), 2, espera);
        enchente->write("A-0\n");
        QVERIFY(passo.aguardarDentro());
        QByteArray muitos;
        for (int numero = 1; numero <= cota + 10; ++numero)
            muitos += "A-" + QByteArray::number(numero) + '\n';
        enchente->write(muitos);
        FilaEsteira &fila = execucao.contexto->vRetornossServerAutomatizacao;
        QTRY_COMPARE_WITH_TIMEOUT(fila.tamanho(), cota, espera);
        outra->write("B-1\nB-2\nB-3\n");
        QTRY_COMPARE_WITH_TIMEOUT(fila.tamanho(), cota + 3, espera);
        passo.liberar();

        QVERIFY(execucao.aguardarCaixas(cota + 5));
        const QList<CaixaProcessada> caixas = execucao.caixas();
        for (int numero = 0; numero <= cota; ++numero)
            QCOMPARE(caixas.at(numero).leitura, QStringLiteral("A-%1").arg(numero));
        const QString perda = Erros::ERROR_9999_com(
            QStringLiteral("Fila da esteira cheia: 10 texto(s) recebido(s) e não processado(s)"))
                                  .texto;
        QCOMPARE(caixas.at(cota + 1).leitura, QStringLiteral("A-%1").arg(cota + 1));
        QCOMPARE(caixas.at(cota + 1).erro, perda);
        for (int numero = 1; numero <= 3; ++numero) {
            QCOMPARE(caixas.at(cota + 1 + numero).leitura, QStringLiteral("B-%1").arg(numero));
            QCOMPARE(caixas.at(cota + 1 + numero).erro, QString());
        }
        QByteArray paraOutra;
        const QByteArray tres = (gravada + gravada + gravada).toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT((paraOutra += outra->readAll()).size() >= tres.size(), espera);
        QCOMPARE(paraOutra, tres);
        QByteArray paraEnchente;
        const QByteArray recusa = (QStringLiteral("400: ") + perda).toLatin1();
        QTRY_VERIFY_WITH_TIMEOUT((paraEnchente += enchente->readAll()).endsWith(recusa), espera);
        QCOMPARE(paraEnchente.count("200: "), cota + 1);
    }

    // Stopped while it waits for the conveyor: it ends at once, reading and recording nothing.
    void pararAguardando_data() { addEngineRows(); }
    void pararAguardando()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const qsizetype antes = linhasNovas().size();
        ExecucaoEsteira execucao;
        QVERIFY(iniciar(execucao, Fornecedor::Torfresma));
        QVERIFY(execucao.parar());
        QVERIFY(execucao.caixas().isEmpty());
        QCOMPARE(linhasNovas().size(), antes);
    }
};

QTEST_GUILESS_MAIN(TstEsteiraServidor)
#include "tst_esteiraservidor.moc"
