// The station's own reader over in-memory links: the reader's packets, the scale's frames and the weighing
// window, with a real plant but no serial device.

#include "CatalogoErros.h"
#include "ConsultasEstacao.h"
#include "DispositivosDeTeste.h"
#include "EstacaoTeste.h"
#include "LeitorSerial.h"
#include "LinkMemoria.h"
#include "PoolEtiquetas.h"
#include "TestPlant.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QPointer>
#include <QTest>

using namespace korva;
using namespace korva::station;
using namespace korva::test;
using peripherals::LinkMemoria;

namespace {

constexpr int espera = 20000;

// Product 123, pre-label 47 of the serial line, markers, 12 pieces, the separator.
const QString textoBom = QStringLiteral("000000123000000004710012%");
const QByteArray quadro("\x02S 012345\x03");

struct CaixaLida
{
    QString leitura;
    QString erro;
    double peso = 0;
};

// A running reading thread whose reader and scale are in-memory links fed by the test.
struct Bancada
{
    std::unique_ptr<TestPlant> plant;
    std::shared_ptr<ContextoEstacao> contexto = std::make_shared<ContextoEstacao>();
    std::shared_ptr<Roteiro> roteiro = std::make_shared<Roteiro>();
    LinkMemoria leitor;
    LinkMemoria balanca;
    QPointer<TThreadLeitura> thread;
    QMutex mutex;
    QList<CaixaLida> caixas;

    // The scale's frame settings: start and stop character codes (0: none) and where stability and weight
    // begin, counted in the packet as the framer hands it on (delimiters included).
    int inicio = 2;
    int fim = 3;
    int posicaoEstab = 1;
    int posicaoPeso = 3;

    // On the station fixture's serial line, or on the demo plant's serial line (line 5, company 2).
    bool iniciar(int janela, db::Engine engine = db::Engine::Sqlite, bool demo = false)
    {
        plant = createPlant(engine, demo);
        if (!plant)
            return false;
        plant->bindDataBase();
        if (!demo) {
            prepararEstacao();
            // The fixture's lines have no error layout: no label job for their refusals.
            contexto->ImpressaoErro = [](const DadosImpressaoErro &, int, const QString &, double) { return true; };
        }
        executar(QStringLiteral("UPDATE korva_pcp.linha_producao SET timeout_pesagem = :janela"),
            { { QStringLiteral("janela"), janela } });
        const qint64 linha = demo ? 5 : Linhas::Serial;
        for (const QSqlRecord &registro : Consultas::linhasDoUsuario())
            if (registro.value(QStringLiteral("id_linha_producao")).toLongLong() == linha)
                contexto->linhaAtual.definir(registro);
        contexto->nomeEstacao.definir(QStringLiteral("ESTACAO-TESTE"));
        contexto->parametrosProducao.definir(
            Consultas::parametrosProducao(demo ? 2 : 1, QStringLiteral("ESTACAO-TESTE")));
        roteiro->processar = [this](DadosCaixa &caixa) {
            QMutexLocker trava(&mutex);
            caixas.append({ caixa.leitura.FRetorno, caixa.vERRO.texto, caixa.leitura.Peso_Gravar });
        };
        leitor.abrir();
        balanca.abrir();
        return iniciarThread();
    }

    // A new run on the same plant (the run's values are read again).
    bool iniciarThread()
    {
        const auto fabrica = [this](ExecucaoEstacao &, ContextoEstacao &c) {
            auto perifericos = std::make_unique<PerifericosSerial>(c);
            peripherals::TParametrizacaoPeriferico &p = perifericos->parametroPeriferico;
            p.StringFimLeitor = QStringLiteral("\r\n");
            p.CaracterInicio = inicio;
            p.CaracterFim = fim;
            p.PosicoesInicioEstab = posicaoEstab;
            p.CaracterEstab = QStringLiteral("S");
            p.PosicoesInicioPeso = posicaoPeso;
            p.TamanhoString = 6;
            p.NumeroDecimais = 3;
            p.UtilizaEstabilizacaoBalanca = 1;
            perifericos->anexarLinks(&leitor, &balanca);
            perifericos->SetarConfiguracaoBalancaGenerica();
            return std::make_unique<LeitorSerial>(c, std::move(perifericos));
        };
        thread = new TThreadLeitura(contexto, fabrica, fabricaProcessador(roteiro));
        bool aguardando = false;
        QObject::connect(thread, &TThreadLeitura::statusAlterado, thread, [&aguardando] { aguardando = true; });
        thread->start();
        const bool iniciada = QTest::qWaitFor([&aguardando] { return aguardando; }, espera);
        QObject::disconnect(thread, &TThreadLeitura::statusAlterado, thread, nullptr);
        return iniciada && pronta();
    }

    // Each cycle empties the receive fields before it waits for the reader, and the links are emptied once a box
    // is read: the next box's texts must come once the cycle waits and that has been done.
    bool pronta()
    {
        const bool esperando
            = QTest::qWaitFor([this] { return contexto->vRetornoComPortLeitor.esperando() > 0; }, espera);
        QCoreApplication::processEvents();
        return esperando;
    }

    QList<CaixaLida> lidas()
    {
        QMutexLocker trava(&mutex);
        return caixas;
    }

    ~Bancada()
    {
        if (thread) {
            thread->solicitarParada();
            if (!QTest::qWaitFor([this] { return thread.isNull(); }, 10000))
                qWarning("reading thread did not end");
        }
        // The label workers keep a connection each; they go before the plant.
        labels::PoolEtiquetas::padrao().encerrar(10000);
        labels::PoolEtiquetas::padrao().reabrir();
    }
};

} // namespace

class TstLeitorSerialMemoria : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }

    // A reader text split across chunks is one packet; the scale's frame, delimiters and all, gives the weight.
    void pacoteDividido()
    {
        Bancada bancada;
        QVERIFY(bancada.iniciar(300));
        bancada.balanca.alimentar(quadro);
        bancada.leitor.alimentar(textoBom.left(10).toLatin1());
        bancada.leitor.alimentar(textoBom.mid(10).toLatin1() + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(bancada.lidas().size(), 1, espera);
        const CaixaLida caixa = bancada.lidas().first();
        QCOMPARE(caixa.leitura, textoBom + QStringLiteral("12345g"));
        QCOMPARE(caixa.erro, QString());
        QCOMPARE(caixa.peso, 12.345);
    }

    // The scale's packet reaches the interpreter with its delimiters; the blanks and control characters around it
    // go, printable delimiters stay and count in the stored positions.
    void configuracoesDaBalanca_data()
    {
        QTest::addColumn<int>("inicio");
        QTest::addColumn<int>("fim");
        QTest::addColumn<int>("posicaoEstab");
        QTest::addColumn<int>("posicaoPeso");
        QTest::addColumn<QByteArray>("enviado");
        QTest::newRow("STX and ETX") << 2 << 3 << 1 << 3 << QByteArray("\x02S 012345\x03");
        QTest::newRow("printable start text") << int('#') << 13 << 2 << 4 << QByteArray("#S 012345\r");
        QTest::newRow("no start text, CR LF") << 0 << 10 << 1 << 3 << QByteArray("S 012345\r\nS 012345\r\n");
    }
    void configuracoesDaBalanca()
    {
        QFETCH(int, inicio);
        QFETCH(int, fim);
        QFETCH(int, posicaoEstab);
        QFETCH(int, posicaoPeso);
        QFETCH(QByteArray, enviado);
        Bancada bancada;
        bancada.inicio = inicio;
        bancada.fim = fim;
        bancada.posicaoEstab = posicaoEstab;
        bancada.posicaoPeso = posicaoPeso;
        QVERIFY(bancada.iniciar(0));
        bancada.balanca.alimentar(enviado);
        bancada.leitor.alimentar(textoBom.toLatin1() + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(bancada.lidas().size(), 1, espera);
        QCOMPARE(bancada.lidas().at(0).leitura, textoBom + QStringLiteral("12345g"));
    }

    // The weighing window takes the last weight the scale sent in it; a silent scale refuses the box.
    void janelaDePesagem()
    {
        Bancada bancada;
        QVERIFY(bancada.iniciar(600));
        bancada.leitor.alimentar(textoBom.toLatin1() + "\r\n");
        QTest::qWait(150);
        bancada.balanca.alimentar("\x02S 007250\x03");
        QTRY_COMPARE_WITH_TIMEOUT(bancada.lidas().size(), 1, espera);
        QCOMPARE(bancada.lidas().at(0).leitura, textoBom + QStringLiteral("7250g"));

        QVERIFY(bancada.pronta());
        bancada.leitor.alimentar(textoBom.toLatin1() + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(bancada.lidas().size(), 2, espera);
        QCOMPARE(bancada.lidas().at(1).erro, Erros::ERROR_0002.texto);
        QTRY_VERIFY_WITH_TIMEOUT(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString()
                == Erros::ERROR_0002.texto,
            espera);
    }

    // A reader text of the wrong length is refused with its raw text, and the station goes on.
    void leituraRecusada()
    {
        Bancada bancada;
        QVERIFY(bancada.iniciar(0));
        bancada.leitor.alimentar("12345\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(bancada.lidas().size(), 1, espera);
        QCOMPARE(bancada.lidas().at(0).erro, Erros::ERROR_0019(QStringLiteral("12345")).texto);
        QVERIFY(bancada.pronta());
        bancada.balanca.alimentar(quadro);
        bancada.leitor.alimentar(textoBom.toLatin1() + "\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(bancada.lidas().size(), 2, espera);
        QCOMPARE(bancada.lidas().at(1).erro, QString());
    }

    // A refused box on the demo's serial line: its error row, then its error label, filled from that row, at the
    // station's network printer.
    void etiquetaDeErroNaImpressora_data() { addEngineRows(); }
    void etiquetaDeErroNaImpressora()
    {
        QFETCH(int, engine);
        QTemporaryDir pasta;
        Simulador impressora;
        QVERIFY2(impressora.iniciar(QStringLiteral(KORVA_SIM_IMPRESSORA),
                     { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--pasta"), pasta.path() }),
            qPrintable(impressora.erro));
        Bancada bancada;
        bancada.roteiro->passoDaEstacao = true;
        QVERIFY(bancada.iniciar(0, db::Engine(engine), true));
        executar(QStringLiteral("UPDATE korva_pcp.parametro_balanca SET porta_impressora_1 = :porta"),
            { { QStringLiteral("porta"), QStringLiteral("127.0.0.1:%1").arg(impressora.porta()) } });
        bancada.contexto->parametrosProducao.definir(Consultas::parametrosProducao(2, QStringLiteral("ESTACAO-TESTE")));
        bancada.thread->solicitarParada();
        QTRY_VERIFY_WITH_TIMEOUT(bancada.thread.isNull(), espera);
        QVERIFY(bancada.iniciarThread());

        // Pre-label 99999 does not exist.
        const qsizetype antes = linhasProducaoAutomatica().size();
        bancada.leitor.alimentar("0000010020000099999R1012%\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(linhasProducaoAutomatica().size(), antes + 1, espera);
        const QVariantMap recusa = linhasProducaoAutomatica().last();
        QCOMPARE(recusa.value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0004.texto);
        const QString registro = QString::number(recusa.value(QStringLiteral("id_producao_automatica")).toLongLong());
        const QString trabalho = QDir(pasta.path()).filePath(QStringLiteral("trabalho-0001.prn"));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(trabalho), espera);
        QFile arquivo(trabalho);
        QVERIFY(arquivo.open(QIODevice::ReadOnly));
        const QString zpl = QString::fromUtf8(arquivo.readAll());
        QVERIFY2(zpl.contains(QStringLiteral("^FDCAIXA RECUSADA^FS")), qPrintable(zpl));
        QVERIFY2(zpl.contains(Erros::ERROR_0004.texto), qPrintable(zpl));
        QVERIFY2(zpl.contains(QStringLiteral("^FDRegistro ") + registro + QStringLiteral(" - ")), qPrintable(zpl));
    }

    // Stopped while it waits for the reader: it ends at once and records nothing.
    void pararEnquantoAguarda()
    {
        Bancada bancada;
        QVERIFY(bancada.iniciar(0));
        const qsizetype antes = linhasProducaoAutomatica().size();
        bancada.thread->solicitarParada();
        QTRY_VERIFY_WITH_TIMEOUT(bancada.thread.isNull(), espera);
        QCOMPARE(linhasProducaoAutomatica().size(), antes);
        QVERIFY(bancada.lidas().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstLeitorSerialMemoria)
#include "tst_leitorserialmemoria.moc"
