// The reading thread's cycle, driven by a scripted reader and box step on a real plant database.

#include "CaixaTeste.h"
#include "CatalogoErros.h"
#include "CommonRoutines.h"
#include "ConsultasEstacao.h"
#include "Error.h"
#include "EstacaoTeste.h"
#include "Query.h"
#include "TestPlant.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

// Generous: the machine may be busy with other tests and a database server.
constexpr int espera = 20000;

const QString leituraBoa = QStringLiteral("000000123000000004711012%950g");

// One reading thread on one line of a fresh fixture plant, with what it showed the window.
struct Execucao
{
    std::unique_ptr<TestPlant> plant;
    std::shared_ptr<ContextoEstacao> contexto = std::make_shared<ContextoEstacao>();
    std::shared_ptr<Roteiro> roteiro = std::make_shared<Roteiro>();
    QPointer<TThreadLeitura> thread;
    QStringList status;
    QStringList log;
    int atualizacoes = 0;
    QMutex mutexEtiquetas;
    QStringList etiquetas;
    // Where the labels of recorded boxes go.
    ImpressoraArquivo impressora;

    bool iniciar(db::Engine engine, qint64 linha)
    {
        plant = createPlant(engine);
        if (!plant)
            return false;
        plant->bindDataBase();
        prepararEstacao();
        for (const QSqlRecord &registro : Consultas::linhasDoUsuario())
            if (registro.value(QStringLiteral("id_linha_producao")).toLongLong() == linha)
                contexto->linhaAtual.definir(registro);
        contexto->ImpressaoErro
            = [this](const DadosImpressaoErro &, int quantidade, const QString &numero, double idioma) {
                  QMutexLocker trava(&mutexEtiquetas);
                  etiquetas.append(QStringLiteral("%1/%2/%3").arg(quantidade).arg(numero).arg(idioma));
                  return true;
              };
        apontarImpressora(*contexto, impressora.porta());
        thread = new TThreadLeitura(contexto, fabricaLeitor(roteiro), fabricaProcessador(roteiro));
        QObject::connect(thread, &TThreadLeitura::statusAlterado, thread, [this](const QString &s) { status << s; });
        QObject::connect(thread, &TThreadLeitura::atualizarRegistros, thread, [this] { ++atualizacoes; });
        QObject::connect(thread, &TThreadLeitura::monitoragem, thread,
            [this](const QString &mensagem, const QDateTime &) { log << mensagem; });
        thread->LimparDadosCaixa();
        thread->start();
        return true;
    }

    QStringList etiquetasImpressas()
    {
        QMutexLocker trava(&mutexEtiquetas);
        return etiquetas;
    }

    ~Execucao()
    {
        if (thread) {
            thread->solicitarParada();
            if (!QTest::qWaitFor([this] { return thread.isNull(); }, 10000))
                qWarning("reading thread did not end");
        }
        encerrarEtiquetas();
    }
};

QVariantMap ultimaLinha()
{
    const QList<QVariantMap> linhas = linhasProducaoAutomatica();
    return linhas.isEmpty() ? QVariantMap() : linhas.last();
}

} // namespace

class TstCicloLeitura : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }

    void leituraBoaEVazia_data() { addEngineRows(); }
    void leituraBoaEVazia()
    {
        QFETCH(int, engine);
        Execucao execucao;
        QVERIFY(execucao.iniciar(db::Engine(engine), Linhas::Serial));
        QTRY_COMPARE_WITH_TIMEOUT(execucao.status.value(0), QStringLiteral("ERP Disponível - Aguardando..."), espera);

        execucao.roteiro->adicionar({ leituraBoa, {}, {} });
        QTRY_COMPARE_WITH_TIMEOUT(execucao.atualizacoes, 1, espera);
        QCOMPARE(execucao.roteiro->processadas.load(), 1);
        QCOMPARE(execucao.status,
            QStringList({ QStringLiteral("ERP Disponível - Aguardando..."), QStringLiteral("Lendo Peso..."),
                QStringLiteral("ERP Disponível - Aguardando...") }));
        QVERIFY(execucao.log.contains(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + leituraBoa));
        // A serial station does not keep the previous reading; the box step recorded nothing of its own here.
        QVERIFY(execucao.thread->ciclo().FStringAnterior().isEmpty());
        QCOMPARE(linhasProducaoAutomatica().size(), 4);

        // Nothing to process: the next cycle starts, nothing is recorded, the box step is not asked.
        execucao.roteiro->adicionar({});
        execucao.roteiro->adicionar({});
        QTRY_VERIFY_WITH_TIMEOUT(execucao.roteiro->aguardandoPasso(), espera);
        QTest::qWait(50);
        QCOMPARE(execucao.roteiro->processadas.load(), 1);
        QCOMPARE(execucao.atualizacoes, 1);
        QCOMPARE(linhasProducaoAutomatica().size(), 4);
    }

    void recusaGravaUmaLinha_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<qint64>("linha");
        QTest::addColumn<bool>("etiqueta");
        QTest::newRow("sqlite, error labels on") << int(db::Engine::Sqlite) << Linhas::Serial << true;
        QTest::newRow("sqlite, error labels off") << int(db::Engine::Sqlite) << Linhas::Torfresma << false;
        if (postgresAvailable()) {
            QTest::newRow("postgresql, error labels on") << int(db::Engine::Postgres) << Linhas::Serial << true;
            QTest::newRow("postgresql, error labels off") << int(db::Engine::Postgres) << Linhas::Torfresma << false;
        }
    }
    void recusaGravaUmaLinha()
    {
        QFETCH(int, engine);
        QFETCH(qint64, linha);
        QFETCH(bool, etiqueta);
        Execucao execucao;
        QVERIFY(execucao.iniciar(db::Engine(engine), linha));

        const QDateTime antes = QDateTime::currentDateTime().addSecs(-5);
        execucao.roteiro->adicionar({ {}, Erros::ERROR_0001, {} });
        QTRY_COMPARE_WITH_TIMEOUT(linhasProducaoAutomatica().size(), 5, espera);
        const QVariantMap linhaGravada = ultimaLinha();
        QCOMPARE(linhaGravada.value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0001.texto);
        QCOMPARE(linhaGravada.value(QStringLiteral("id_linha_producao")).toLongLong(), linha);
        QVERIFY(linhaGravada.value(QStringLiteral("string_plc")).isNull());
        QVERIFY(linhaGravada.value(QStringLiteral("id_pre_etiqueta")).isNull());
        QVERIFY(linhaGravada.value(QStringLiteral("id_tabela_pcp")).isNull());
        QCOMPARE(linhaGravada.value(QStringLiteral("usuario_criacao")).toString(), db::UsuarioAtual());
        QVERIFY(db::Query::toDateTime(linhaGravada.value(QStringLiteral("data_criacao"))) >= antes);

        const QString id = linhaGravada.value(QStringLiteral("id_producao_automatica")).toString();
        QTRY_COMPARE_WITH_TIMEOUT(execucao.atualizacoes, 1, espera);
        QCOMPARE(
            execucao.etiquetasImpressas(), etiqueta ? QStringList { QStringLiteral("1/%1/0").arg(id) } : QStringList());
        QCOMPARE(execucao.roteiro->respostas(), QStringList { QStringLiteral("recusa:") + Erros::ERROR_0001.texto });
        QCOMPARE(execucao.roteiro->processadas.load(), 0);
        QVERIFY(!execucao.contexto->vErroThread);
    }

    // Each refusal row carries what its own cycle learnt and nothing of the box before it.
    void recusaSoComValoresDoCiclo_data() { addEngineRows(); }
    void recusaSoComValoresDoCiclo()
    {
        QFETCH(int, engine);
        Execucao execucao;
        QVERIFY(execucao.iniciar(db::Engine(engine), Linhas::Serial));
        const QDateTime producao(QDate(2024, 5, 6), QTime(7, 30));
        execucao.roteiro->processar = [ciclo = 0, producao](DadosCaixa &caixa) mutable {
            switch (++ciclo) {
            case 1:
                caixa.leitura.FNumeroCaixa = QStringLiteral("0000000047");
                caixa.ordem.numero_op = QStringLiteral("77");
                caixa.gravacao.vIdLoteEntrada = 500;
                caixa.ordem.data_producao = producao;
                caixa.leitura.vLinhaProducao = Linhas::Torfresma;
                caixa.vERRO = Erros::ERROR_0005;
                break;
            case 2:
                caixa.leitura.FNumeroCaixa = QStringLiteral("0000000099");
                caixa.vERRO = Erros::ERROR_0004;
                break;
            default:
                caixa.leitura.FNumeroCaixa = QStringLiteral("0000000000");
                caixa.vERRO = Erros::ERROR_0001;
                break;
            }
        };
        execucao.roteiro->adicionar({ QStringLiteral("A"), {}, {} });
        execucao.roteiro->adicionar({ {}, Erros::ERROR_0002, {} });
        execucao.roteiro->adicionar({ QStringLiteral("B"), {}, {} });
        execucao.roteiro->adicionar({ QStringLiteral("C"), {}, {} });
        QTRY_COMPARE_WITH_TIMEOUT(linhasProducaoAutomatica().size(), 8, espera);
        const QList<QVariantMap> linhas = linhasProducaoAutomatica().mid(4);

        const QVariantMap &primeira = linhas.at(0);
        QCOMPARE(primeira.value(QStringLiteral("id_pre_etiqueta")).toLongLong(), 47);
        QCOMPARE(primeira.value(QStringLiteral("id_tabela_pcp")).toLongLong(), 77);
        QCOMPARE(primeira.value(QStringLiteral("id_lote_entrada")).toLongLong(), 500);
        QCOMPARE(db::Query::toDateTime(primeira.value(QStringLiteral("data_producao"))), producao);
        QCOMPARE(primeira.value(QStringLiteral("id_linha_producao")).toLongLong(), Linhas::Torfresma);
        QCOMPARE(primeira.value(QStringLiteral("string_plc")).toString(), QStringLiteral("A"));

        const QVariantMap &segunda = linhas.at(1);
        QCOMPARE(segunda.value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0002.texto);
        for (const char *coluna :
            { "id_pre_etiqueta", "id_tabela_pcp", "id_lote_entrada", "data_producao", "string_plc" })
            QVERIFY2(segunda.value(QString::fromLatin1(coluna)).isNull(), coluna);
        QCOMPARE(segunda.value(QStringLiteral("id_linha_producao")).toLongLong(), Linhas::Serial);

        // A pre-label that does not exist is not written; ten zeros are written as 0.
        QVERIFY(linhas.at(2).value(QStringLiteral("id_pre_etiqueta")).isNull());
        QCOMPARE(linhas.at(3).value(QStringLiteral("id_pre_etiqueta")).toString(), QStringLiteral("0"));
        QCOMPARE(linhas.at(3).value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0001.texto);
    }

    // The station's own box step on the reading thread: a refused reading goes to its error row and the next box,
    // a good one is recorded, the same pre-label again and a light box are refused with their codes.
    void passoPadraoDaCaixa_data() { addEngineRows(); }
    void passoPadraoDaCaixa()
    {
        QFETCH(int, engine);
        Execucao execucao;
        QVERIFY(execucao.iniciar(db::Engine(engine), Linhas::Serial));
        acrescentarCaixas();
        execucao.roteiro->passoDaEstacao = true;
        const qsizetype antes = linhasProducaoAutomatica().size();
        execucao.roteiro->adicionar({ QStringLiteral("curta"), Erros::ERROR_0019(QStringLiteral("curta")), {} });
        QTRY_COMPARE_WITH_TIMEOUT(linhasProducaoAutomatica().size(), antes + 1, espera);
        QCOMPARE(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString(),
            Erros::ERROR_0019(QStringLiteral("curta")).texto);

        const QString boa = leitura(123, 1001, 12, QStringLiteral("950"));
        execucao.roteiro->adicionar({ boa, {}, {} });
        execucao.roteiro->adicionar({ boa, {}, {} });
        execucao.roteiro->adicionar({ leitura(123, 1002, 12, QStringLiteral("499")), {}, {} });
        QTRY_COMPARE_WITH_TIMEOUT(linhasProducaoAutomatica().size(), antes + 4, espera);
        const QList<QVariantMap> novas = linhasProducaoAutomatica().mid(antes + 1);
        QCOMPARE(novas.at(0).value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
        const QVariantMap caixa
            = linha(QStringLiteral("SELECT * FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id"),
                { { QStringLiteral("id"), novas.at(0).value(QStringLiteral("id_lote_entrada")) } });
        QCOMPARE(caixa.value(QStringLiteral("numero_caixa")).toString(), QStringLiteral("000001007"));
        // Its label, printed before the cycle went on.
        QVERIFY(execucao.impressora.impresso().contains("^FDCaixa 000001007 "));
        QCOMPARE(caixa.value(QStringLiteral("peso")).toDouble(), 0.95);
        QCOMPARE(novas.at(1).value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0005.texto);
        QCOMPARE(novas.at(2).value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0008.texto);
        QTRY_COMPARE_WITH_TIMEOUT(execucao.atualizacoes, 4, espera);
        QVERIFY(execucao.log.contains(QStringLiteral("Gerado Numero Caixa:000001007")));
        QCOMPARE(execucao.roteiro->respostas(),
            QStringList({ QStringLiteral("recusa:") + Erros::ERROR_0019(QStringLiteral("curta")).texto,
                QStringLiteral("recusa:") + Erros::ERROR_0005.texto,
                QStringLiteral("recusa:") + Erros::ERROR_0008.texto }));
        QVERIFY(!execucao.thread.isNull());
        QVERIFY(!execucao.contexto->vErroThread);
    }

    void excecaoEncerraComErroGeral_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("naLeitura");
        QTest::newRow("sqlite, while reading") << int(db::Engine::Sqlite) << true;
        QTest::newRow("sqlite, while checking") << int(db::Engine::Sqlite) << false;
        if (postgresAvailable()) {
            QTest::newRow("postgresql, while reading") << int(db::Engine::Postgres) << true;
            QTest::newRow("postgresql, while checking") << int(db::Engine::Postgres) << false;
        }
    }
    void excecaoEncerraComErroGeral()
    {
        QFETCH(int, engine);
        QFETCH(bool, naLeitura);
        Execucao execucao;
        QVERIFY(execucao.iniciar(db::Engine(engine), Linhas::Torfresma));
        QSignalSpy fim(execucao.thread.data(), &QThread::finished);
        // A refusal first, so that the broken cycle has a previous row it must not inherit from.
        execucao.roteiro->processar = [naLeitura](DadosCaixa &caixa) {
            if (caixa.leitura.FRetorno == QLatin1String("primeira")) {
                caixa.ordem.numero_op = QStringLiteral("77");
                caixa.gravacao.vIdLoteEntrada = 500;
                caixa.vERRO = Erros::ERROR_0008;
                return;
            }
            if (!naLeitura) {
                caixa.leitura.FNumeroCaixa = QStringLiteral("0000000047");
                throw Error(QStringLiteral("falha de teste"));
            }
        };
        execucao.roteiro->adicionar({ QStringLiteral("primeira"), {}, {} });
        if (naLeitura)
            execucao.roteiro->adicionar({ {}, {}, QStringLiteral("falha de teste") });
        else
            execucao.roteiro->adicionar({ leituraBoa, {}, {} });

        QTRY_VERIFY_WITH_TIMEOUT(execucao.thread.isNull(), espera);
        QCOMPARE(fim.size(), 1);
        QVERIFY(execucao.contexto->vErroThread);
        QCOMPARE(execucao.roteiro->encerrar.load(), 1);
        const QString esperado = QStringLiteral("ERROR_9999: Erro geral-falha de teste");
        const QVariantMap linha = ultimaLinha();
        QCOMPARE(linha.value(QStringLiteral("mensagem_erro")).toString(), esperado);
        QCOMPARE(linha.value(QStringLiteral("id_linha_producao")).toLongLong(), Linhas::Torfresma);
        QVERIFY(linha.value(QStringLiteral("id_tabela_pcp")).isNull());
        QVERIFY(linha.value(QStringLiteral("id_lote_entrada")).isNull());
        if (naLeitura) {
            QVERIFY(linha.value(QStringLiteral("string_plc")).isNull());
            QVERIFY(linha.value(QStringLiteral("id_pre_etiqueta")).isNull());
        } else {
            QCOMPARE(linha.value(QStringLiteral("string_plc")).toString(), leituraBoa);
            QCOMPARE(linha.value(QStringLiteral("id_pre_etiqueta")).toLongLong(), 47);
        }
        QCOMPARE(execucao.roteiro->respostas(),
            QStringList({ QStringLiteral("recusa:") + Erros::ERROR_0008.texto, QStringLiteral("geral:") + esperado }));
        QVERIFY(execucao.atualizacoes >= 2);
    }

    void pararEnquantoAguarda_data() { addEngineRows(); }
    void pararEnquantoAguarda()
    {
        QFETCH(int, engine);
        Execucao execucao;
        QVERIFY(execucao.iniciar(db::Engine(engine), Linhas::Serial));
        QTRY_VERIFY_WITH_TIMEOUT(execucao.roteiro->aguardandoPasso(), espera);
        execucao.thread->solicitarParada();
        QTRY_VERIFY_WITH_TIMEOUT(execucao.thread.isNull(), espera);
        QCOMPARE(linhasProducaoAutomatica().size(), 4);
        QCOMPARE(execucao.roteiro->encerrar.load(), 1);
        QVERIFY(!execucao.contexto->vErroThread);
        QCOMPARE(execucao.log.value(execucao.log.size() - 1), QStringLiteral("Finally do execute Terminate"));
    }

    // The module's exit stops whatever still runs and waits for it.
    void encerrarTodasParaAsThreads()
    {
        Execucao execucao;
        QVERIFY(execucao.iniciar(db::Engine::Sqlite, Linhas::Serial));
        QTRY_VERIFY_WITH_TIMEOUT(execucao.roteiro->aguardandoPasso(), espera);
        QVERIFY(TThreadLeitura::encerrarTodas(10000));
        QVERIFY(execucao.thread->isFinished());
        QTRY_VERIFY_WITH_TIMEOUT(execucao.thread.isNull(), espera);
    }
};

QTEST_GUILESS_MAIN(TstCicloLeitura)
#include "tst_cicloleitura.moc"
