// The "Asuan" reader: against a stand-in OPC library that records every call (the order of a box's calls, the
// item handles, the set-up failures, read outages, the stop), and against the real library and the simulated PLC.

#include "AbortoSilencioso.h"
#include "CatalogoErros.h"
#include "ConsultasEstacao.h"
#include "EstacaoTeste.h"
#include "LeitorAsuan.h"
#include "PlcSimulado.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QTest>

#include <dlfcn.h>

using namespace korva;
using namespace korva::station;
using namespace korva::test;
using korva::sim::PlcSimulado;

namespace {

// Milliseconds that every wait in these tests may take, for the QTRY_ macros and for the stop in
// parar.
constexpr int espera = 20000;
// File name of the recording library, looked up next to the test executable both by Falsa and by
// the reader that iniciar builds.
const QString falsa = QStringLiteral("libkorva_opc_falsa.so");
// A build of the recording library without one of its entry points; the "entry point missing" row
// expects the reader to refuse it.
const QString incompleta = QStringLiteral("libkorva_opc_falsa_incompleta.so");

// The stand-in's steering functions, from the copy the station loads.
struct Falsa
{
    // Each pointer holds what dlsym returned for one exported function of the recording library;
    // reiniciar is called before every test through init().
    void (*reiniciar)() = nullptr;
    const char *(*tomarChamadas)() = nullptr;
    void (*definir)(const char *, const char *) = nullptr;
    const char *(*valor)(const char *) = nullptr;
    void (*recusarItem)(const char *) = nullptr;
    void (*recusarConexao)(int) = nullptr;
    void (*falharLeitura)(int) = nullptr;
    void (*falharItem)(const char *) = nullptr;
    int (*sobrepostas)() = nullptr;

    // Loads the library from the same directory that iniciar passes to LeitorAsuan, so these
    // functions steer the state the reader's calls go through.
    Falsa()
    {
        void *modulo = dlopen(
            QFile::encodeName(QDir(QCoreApplication::applicationDirPath()).filePath(falsa)), RTLD_NOW | RTLD_LOCAL);
        // Every test depends on this library, so a failed load ends the whole run at once instead
        // of failing one test.
        if (!modulo)
            qFatal("the stand-in OPC library does not load: %s", dlerror());
        reiniciar = reinterpret_cast<void (*)()>(dlsym(modulo, "FalsaReiniciar"));
        tomarChamadas = reinterpret_cast<const char *(*)()>(dlsym(modulo, "FalsaTomarChamadas"));
        definir = reinterpret_cast<void (*)(const char *, const char *)>(dlsym(modulo, "FalsaDefinir"));
        valor = reinterpret_cast<const char *(*)(const char *)>(dlsym(modulo, "FalsaValor"));
        recusarItem = reinterpret_cast<void (*)(const char *)>(dlsym(modulo, "FalsaRecusarItem"));
        recusarConexao = reinterpret_cast<void (*)(int)>(dlsym(modulo, "FalsaRecusarConexao"));
        falharLeitura = reinterpret_cast<void (*)(int)>(dlsym(modulo, "FalsaFalharLeitura"));
        falharItem = reinterpret_cast<void (*)(const char *)>(dlsym(modulo, "FalsaFalharItem"));
        sobrepostas = reinterpret_cast<int (*)()>(dlsym(modulo, "FalsaSobrepostas"));
    }

    // The calls since the last time, without the time-stamp conversions that follow each read.
    QStringList chamadas()
    {
        // tomarChamadas hands over the calls recorded since it was last called, so each call to
        // chamadas() also empties the record; the tests call it only to drop what came before a
        // step.
        QStringList linhas = QString::fromUtf8(tomarChamadas()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        linhas.removeAll(QStringLiteral("ConvertFileTimeToVBDate"));
        return linhas;
    }
    QString ler(const char *item) { return QString::fromUtf8(valor(item)); }
    // A box reading in the read items (the item at `posicao` holding `trocado` instead, when given) and the ready
    // flag raised.
    void apresentar(const QString &texto, int posicao = -1, const QByteArray &trocado = {})
    {
        // The bound is inclusive, so QtdeTagLeitura is the last item index and not a count of
        // items.
        for (int i = 0; i <= LeitorAsuan::QtdeTagLeitura; ++i) {
            const QByteArray item = QStringLiteral("Esteira.Leitura[%1]").arg(i).toUtf8();
            // Each item gets the decimal code of one character; for "000…" item 0 gets "48". Items
            // past the text, and every item for an empty text, get "0".
            const QByteArray codigo = QByteArray::number(i < texto.size() ? texto.at(i).unicode() : 0);
            definir(item.constData(), (i == posicao ? trocado : codigo).constData());
        }
        // The flag is written last, so by the time the reader sees it raised, every data item
        // already holds its value.
        definir("Esteira.LeituraPronta", "1");
    }
};

// A function-local static, so the library is loaded once, on first use, and its recorded state is
// shared by every test; init() resets it between tests.
Falsa &falsaCarregada()
{
    static Falsa instancia;
    return instancia;
}

// One Asuan run on the fixture plant's Asuan line, with the station's parameters naming the PLC's tags.
struct ExecucaoAsuan
{
    std::unique_ptr<TestPlant> plant;
    // Shared with the reading thread, which sets vErroThread in it when creation fails.
    std::shared_ptr<ContextoEstacao> contexto = std::make_shared<ContextoEstacao>();
    // Counts the boxes the processor handled through processadas, which the tests poll.
    std::shared_ptr<Roteiro> roteiro = std::make_shared<Roteiro>();
    // A QPointer turns null once the thread object is deleted; parar and the destructor wait on
    // that to know the run has ended.
    QPointer<TThreadLeitura> thread;
    // Set by the factory in iniciar; the object belongs to the unique_ptr that the factory
    // returns.
    LeitorAsuan *leitor = nullptr;
    QStringList log;

    // Builds the plant, the station's parameter row naming the server and the three tag names, and
    // the Asuan line as the current line. With comTags false no row is written, which the "no tag
    // names" case relies on.
    bool montar(db::Engine engine, const QString &servidor = QStringLiteral("Korva.Sim"), bool comTags = true)
    {
        plant = createPlant(engine);
        if (!plant)
            return false;
        plant->bindDataBase();
        prepararEstacao();
        if (comTags)
            executar(QStringLiteral("INSERT INTO korva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa,"
                                    " estacao, plc_tag_server, plc_tag_identificador, plc_tag_read_item1,"
                                    " plc_tag_write_item1) VALUES (1, 1, 'ESTACAO-TESTE', :servidor,"
                                    " 'Esteira.LeituraPronta', 'Esteira.Leitura', 'Esteira.EstacaoDisponivel')"),
                { { QStringLiteral("servidor"), servidor } });
        contexto->nomeEstacao.definir(QStringLiteral("estacao-teste"));
        // The current line is set only if the user's lines include the Asuan line; otherwise
        // linhaAtual is left untouched.
        for (const QSqlRecord &registro : Consultas::linhasDoUsuario())
            if (registro.value(QStringLiteral("id_linha_producao")).toLongLong() == Linhas::Asuan)
                contexto->linhaAtual.definir(registro);
        return true;
    }

    // Creates the thread (which may throw) and starts it.
    void iniciar(const QString &arquivo)
    {
        // The factory runs inside the thread's creation, so a reader that cannot be created makes
        // the TThreadLeitura constructor throw.
        const auto fabrica = [this, arquivo](ExecucaoEstacao &, ContextoEstacao &contextoThread) {
            auto novo = std::make_unique<LeitorAsuan>(contextoThread, QCoreApplication::applicationDirPath(), arquivo);
            // A 200 ms retry interval: in the 1200 ms waits below, that leaves room for about six
            // tries, and those tests ask for at least two.
            novo->intervaloFalha = std::chrono::milliseconds(200);
            leitor = novo.get();
            return novo;
        };
        // If the constructor throws, the assignment never happens and thread stays null, so the
        // destructor has nothing to stop.
        thread = new TThreadLeitura(contexto, fabrica, fabricaProcessador(roteiro));
        // Each message of the thread goes into log, where the tests look for the DSR and DTR lines
        // and the valid-read line.
        QObject::connect(thread, &TThreadLeitura::monitoragem, thread,
            [this](const QString &mensagem, const QDateTime &) { log << mensagem; });
        thread->LimparDadosCaixa();
        thread->start();
    }

    // The window's stop.
    void parar()
    {
        // This order gives the calls that caixaPelaBibliotecaFalsa expects at the stop: the write
        // tag set to "0" before any item is removed.
        thread->leitor().ParadaEstacao();
        thread->DesconectarThread();
        thread->solicitarParada();
        // The thread object is deleted at the end of its run, which makes the QPointer null.
        QVERIFY(QTest::qWaitFor([this] { return thread.isNull(); }, espera));
    }

    // Stops a run that a failed check left going before parar was reached; a thread that is still
    // alive after 10 s only raises a warning.
    ~ExecucaoAsuan()
    {
        if (thread) {
            thread->solicitarParada();
            if (!QTest::qWaitFor([this] { return thread.isNull(); }, 10000))
                qWarning("reading thread did not end");
        }
    }
};

// Reads the mensagem_erro of every automatic production row and keeps them from the fifth row on,
// so an empty list means the table holds at most four rows.
QStringList mensagens()
{
    QStringList textos;
    for (const QVariantMap &linha : linhasProducaoAutomatica())
        textos << linha.value(QStringLiteral("mensagem_erro")).toString();
    return textos.mid(4);
}

} // namespace

// cleanup() fails any test that leaves an unexpected error in m_inesperados, so a test that
// provokes a warning must take it itself, as falhaNaCriacao does.
class TstLeitorAsuan : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;

private slots:
    // The locale is set once, before the first test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // The library instance is shared by all tests, so its recorded calls and refusals are cleared
    // before each one.
    void init() { falsaCarregada().reiniciar(); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }

    // Creation, one box from flag to release, a repeated and an empty reading, the stop.
    void caixaPelaBibliotecaFalsa()
    {
        Falsa &falsa = falsaCarregada();
        ExecucaoAsuan execucao;
        QVERIFY(execucao.montar(db::Engine::Sqlite));
        execucao.iniciar(::falsa);

        // Connection with the server name, group 7, the two server item names read with a
        // 100-character limit, then the write tag, the flag and the read items, in that order.
        QStringList criacao { QStringLiteral("ConnectOPC(,Korva.Sim,-1)"), QStringLiteral("AddOPCGroup(7,,0,0)"),
            QStringLiteral("NumberOfOPCItems(7)"), QStringLiteral("GetOPCItemName(7,0,100)"),
            QStringLiteral("GetOPCItemName(7,1,100)"), QStringLiteral("AddOPCItem(7,3,Esteira.EstacaoDisponivel)"),
            QStringLiteral("AddOPCItem(7,3,Esteira.LeituraPronta)") };
        for (int i = 0; i <= 31; ++i)
            criacao << QStringLiteral("AddOPCItem(7,3,Esteira.Leitura[%1])").arg(i);
        // Only the start is compared, since flag reads follow as soon as the thread is waiting.
        QCOMPARE(falsa.chamadas().mid(0, criacao.size()), criacao);
        QCOMPARE(execucao.leitor->itensDoServidor(), QStringList({ QStringLiteral("Item0"), QStringLiteral("Item1") }));
        // Registration order decides the positions: the write tag first, the flag, then the 32 read items.
        QCOMPARE(execucao.leitor->posicao(98), 0);
        QCOMPARE(execucao.leitor->posicao(99), 1);
        for (int i = 0; i <= 31; ++i) {
            QCOMPARE(execucao.leitor->posicao(i), i + 2);
            // Leitura[0] gets handle 103 and Leitura[31] gets 134; handles 101 and 102 are the
            // write tag and the flag, as the Write and Read calls below show.
            QCOMPARE(execucao.leitor->handle(i), 103 + i);
        }

        // Waiting: "1" to the write tag, then only the flag is read while it is "0".
        QTRY_COMPARE_WITH_TIMEOUT(falsa.ler("Esteira.EstacaoDisponivel"), QStringLiteral("1"), espera);
        QTRY_VERIFY_WITH_TIMEOUT(execucao.log.contains(QStringLiteral("DSR: Esteira.EstacaoDisponivel = 1")), espera);
        // Leaves time for several polls of the flag before the record is taken, so the check
        // covers a real stretch of waiting.
        QTest::qWait(300);
        const QStringList esperando = falsa.chamadas();
        QVERIFY(esperando.contains(QStringLiteral("ReadOPCItem(7,3,102)")));
        for (const QString &chamada : esperando)
            QVERIFY2(chamada == QLatin1String("ReadOPCItem(7,3,102)")
                    || chamada == QLatin1String("WriteOPCItem(7,3,101,1,0)"),
                qPrintable(chamada));

        // A box: the text from the character codes, then the flags go down before the flag is read again.
        const QString leitura = QStringLiteral("000000123000000004711012%950g");
        falsa.apresentar(leitura);
        // The box is counted once the processor has handled it; only then are the flags checked.
        QTRY_COMPARE_WITH_TIMEOUT(execucao.roteiro->processadas.load(), 1, espera);
        QTRY_COMPARE_WITH_TIMEOUT(falsa.ler("Esteira.EstacaoDisponivel"), QStringLiteral("1"), espera);
        QTRY_VERIFY_WITH_TIMEOUT(execucao.log.contains(QStringLiteral("DTR: Esteira.Leitura = 0")), espera);
        // The logged text equals the presented one, so the character codes were turned back into
        // the same string.
        QVERIFY(execucao.log.contains(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + leitura));
        QCOMPARE(falsa.ler("Esteira.LeituraPronta"), QStringLiteral("0"));
        QStringList caixa = falsa.chamadas();
        // The first data read must directly follow a flag read: the data is read only after the
        // flag is seen raised.
        const qsizetype inicio = caixa.indexOf(QStringLiteral("ReadOPCItem(7,3,103)"));
        QVERIFY(inicio > 0);
        QCOMPARE(caixa.at(inicio - 1), QStringLiteral("ReadOPCItem(7,3,102)"));
        QStringList esperado;
        for (int i = 0; i <= 31; ++i)
            esperado << QStringLiteral("ReadOPCItem(7,3,%1)").arg(103 + i);
        // After the 32 data reads, the write tag goes to "0" and then the flag is lowered.
        esperado << QStringLiteral("WriteOPCItem(7,3,101,0,0)") << QStringLiteral("WriteOPCItem(7,3,102,0,0)");
        QCOMPARE(caixa.mid(inicio, esperado.size()), esperado);
        // Only after that is the station offered again with "1" on the write tag.
        QVERIFY(caixa.mid(inicio + esperado.size()).contains(QStringLiteral("WriteOPCItem(7,3,101,1,0)")));
        QCOMPARE(mensagens(), QStringList());

        // The same reading again is dropped, its flag lowered; an empty one is ERROR_0001, its flag lowered too.
        falsa.apresentar(leitura);
        // Lowering the flag shows the repeated reading was taken in; that it was dropped is
        // checked by processadas still being 1 below.
        QTRY_COMPARE_WITH_TIMEOUT(falsa.ler("Esteira.LeituraPronta"), QStringLiteral("0"), espera);
        falsa.apresentar(QString());
        QTRY_COMPARE_WITH_TIMEOUT(mensagens(), QStringList({ Erros::ERROR_0001.texto }), espera);
        QTRY_COMPARE_WITH_TIMEOUT(falsa.ler("Esteira.LeituraPronta"), QStringLiteral("0"), espera);
        // Gives any late processing time to show up before the count and the rows are checked
        // again.
        QTest::qWait(300);
        QCOMPARE(execucao.roteiro->processadas.load(), 1);
        QCOMPARE(mensagens(), QStringList({ Erros::ERROR_0001.texto }));

        // The stop: "0" to the write tag, every item removed, the group, the connection.
        falsa.chamadas();
        execucao.parar();
        QStringList parada = falsa.chamadas();
        // Flag polls may still come in during the stop, so they are removed before the exact
        // comparison.
        parada.removeAll(QStringLiteral("ReadOPCItem(7,3,102)"));
        QStringList esperadoParada { QStringLiteral("WriteOPCItem(7,3,101,0,0)") };
        // Handles 101 to 134 are 34 items: the write tag, the flag and the 32 read items.
        for (int handle = 101; handle <= 134; ++handle)
            esperadoParada << QStringLiteral("RemoveOPCItem(7,3,%1)").arg(handle);
        esperadoParada << QStringLiteral("RemoveOPCGroup(7,3)") << QStringLiteral("DisconnectOPC(7)");
        QCOMPARE(parada, esperadoParada);
        QCOMPARE(mensagens(), QStringList({ Erros::ERROR_0001.texto }));
        // The GUI thread's writes and the reading thread's reads never met inside the library.
        QCOMPARE(falsa.sobrepostas(), 0);
    }

    // recusar is either "conexao", for a refused connection, or the name of an item the library
    // refuses; chamaBiblioteca says whether any library call is expected.
    void falhaNaCriacao_data()
    {
        QTest::addColumn<QString>("arquivo");
        QTest::addColumn<bool>("comTags");
        QTest::addColumn<QString>("recusar");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<QString>("aviso");
        QTest::addColumn<bool>("chamaBiblioteca");
        QTest::newRow("library missing")
            << QStringLiteral("libnao_existe.so") << true << QString() << Erros::ERROR_9994.texto
            << QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica \"libnao_existe.so\"!") << false;
        QTest::newRow("entry point missing")
            << incompleta << true << QString() << Erros::ERROR_9994.texto << QStringLiteral("RemoveOPCGroup") << false;
        // Without tag names the reader gives up before its first library call.
        QTest::newRow("no tag names") << falsa << false << QString() << Erros::ERROR_9994.texto
                                      << Erros::ERROR_9994.texto << false;
        QTest::newRow("connection refused")
            << falsa << true << QStringLiteral("conexao") << Erros::ERROR_9995.texto << Erros::ERROR_9995.texto << true;
        QTest::newRow("flag item refused")
            << falsa << true << QStringLiteral("Esteira.LeituraPronta") << Erros::ERROR_9996.texto
            << QStringLiteral("Esteira.LeituraPronta") << true;
        // A refused read item gives ERROR_9993, while a refused flag gives ERROR_9996.
        QTest::newRow("read item refused") << falsa << true << QStringLiteral("Esteira.Leitura[5]")
                                           << Erros::ERROR_9993.texto << QStringLiteral("Esteira.Leitura[5]") << true;
    }
    void falhaNaCriacao()
    {
        QFETCH(QString, arquivo);
        QFETCH(bool, comTags);
        QFETCH(QString, recusar);
        QFETCH(QString, erro);
        QFETCH(QString, aviso);
        QFETCH(bool, chamaBiblioteca);
        Falsa &falsa = falsaCarregada();
        if (recusar == QLatin1String("conexao"))
            falsa.recusarConexao(1);
        else if (!recusar.isEmpty())
            falsa.recusarItem(recusar.toUtf8().constData());

        ExecucaoAsuan execucao;
        QVERIFY(execucao.montar(db::Engine::Sqlite, QStringLiteral("Korva.Sim"), comTags));
        // The failure reaches the test as AbortoSilencioso thrown from iniciar, and the thread is
        // never started.
        QVERIFY_THROWS_EXCEPTION(AbortoSilencioso, execucao.iniciar(arquivo));
        QVERIFY(execucao.contexto->vErroThread);

        // Taking the warnings here also empties m_inesperados, so cleanup() passes.
        const QStringList avisos = m_inesperados.tomar();
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos.first().contains(aviso), qPrintable(avisos.first()));
        QCOMPARE(mensagens(), QStringList({ erro }));
        // The error row is recorded against the Asuan line.
        QCOMPARE(
            linhasProducaoAutomatica().last().value(QStringLiteral("id_linha_producao")).toLongLong(), Linhas::Asuan);

        const QStringList chamadas = falsa.chamadas();
        if (!chamaBiblioteca) {
            QCOMPARE(chamadas, QStringList());
        } else if (recusar != QLatin1String("conexao")) {
            // What was connected is undone.
            QCOMPARE(chamadas.last(), QStringLiteral("DisconnectOPC(7)"));
        } else {
            // A refused connection leaves nothing to undo, so no DisconnectOPC follows.
            QCOMPARE(chamadas, QStringList({ QStringLiteral("ConnectOPC(,Korva.Sim,-1)") }));
        }
    }

    // A PLC that stops answering: one row for the outage, reads retried, the run going on once it answers.
    void umaLinhaPorQueda()
    {
        Falsa &falsa = falsaCarregada();
        ExecucaoAsuan execucao;
        QVERIFY(execucao.montar(db::Engine::Sqlite));
        execucao.iniciar(::falsa);
        QTRY_COMPARE_WITH_TIMEOUT(falsa.ler("Esteira.EstacaoDisponivel"), QStringLiteral("1"), espera);

        // From here every read fails, the flag polls included.
        falsa.falharLeitura(1);
        QTRY_COMPARE_WITH_TIMEOUT(mensagens(), QStringList({ Erros::ERROR_9996.texto }), espera);
        falsa.chamadas();
        // With the 200 ms retry interval, 1200 ms allows several retries, yet the count of rows
        // must stay at one.
        QTest::qWait(1200);
        QVERIFY(falsa.chamadas().count(QStringLiteral("ReadOPCItem(7,3,102)")) >= 2);
        QCOMPARE(mensagens(), QStringList({ Erros::ERROR_9996.texto }));

        falsa.falharLeitura(0);
        // Once reads work again, a box goes through and no new row is added.
        falsa.apresentar(QStringLiteral("000000123000000004711012%950g"));
        QTRY_COMPARE_WITH_TIMEOUT(execucao.roteiro->processadas.load(), 1, espera);
        QCOMPARE(mensagens(), QStringList({ Erros::ERROR_9996.texto }));
        execucao.parar();
    }

    // The data items failing while the ready flag still reads: one ERROR_9997 row for the outage, not one a cycle.
    // A code that is not a number is such a failure, never a character skipped. The run goes on once they read.
    void umaLinhaPorQuedaDosDados_data()
    {
        QTest::addColumn<QByteArray>("codigo");
        // An empty code selects a failing read of Leitura[3]; a non-empty one is written into that
        // item in place of its character code.
        QTest::newRow("read fails") << QByteArray();
        QTest::newRow("not a number") << QByteArray("4x");
    }
    void umaLinhaPorQuedaDosDados()
    {
        QFETCH(QByteArray, codigo);
        Falsa &falsa = falsaCarregada();
        ExecucaoAsuan execucao;
        QVERIFY(execucao.montar(db::Engine::Sqlite));
        execucao.iniciar(::falsa);
        QTRY_COMPARE_WITH_TIMEOUT(falsa.ler("Esteira.EstacaoDisponivel"), QStringLiteral("1"), espera);

        const QString leitura = QStringLiteral("000000123000000004711012%950g");
        if (codigo.isEmpty()) {
            falsa.falharItem("Esteira.Leitura[3]");
            falsa.apresentar(leitura);
        } else {
            // Item 3 holds "4x" instead of a number.
            falsa.apresentar(leitura, 3, codigo);
        }
        QTRY_COMPARE_WITH_TIMEOUT(mensagens(), QStringList({ Erros::ERROR_9997.texto }), espera);
        falsa.chamadas();
        QTest::qWait(1200);
        // Leitura[3] has handle 103 + 3 = 106, so the data items are being read again after each
        // failure.
        QVERIFY(falsa.chamadas().count(QStringLiteral("ReadOPCItem(7,3,106)")) >= 2);
        QCOMPARE(mensagens(), QStringList({ Erros::ERROR_9997.texto }));
        // No box came from the broken reading.
        QCOMPARE(execucao.roteiro->processadas.load(), 0);

        falsa.falharItem("");
        // The same text as before is processed this time, so the reading that failed was not kept
        // as a last reading to drop as a repeat.
        falsa.apresentar(leitura);
        QTRY_COMPARE_WITH_TIMEOUT(execucao.roteiro->processadas.load(), 1, espera);
        QTRY_VERIFY_WITH_TIMEOUT(
            execucao.log.contains(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + leitura), espera);
        QCOMPARE(mensagens(), QStringList({ Erros::ERROR_9997.texto }));
        execucao.parar();
    }

    // Server and tag names reach the library cut at 100 characters, never in the middle of a letter.
    void nomesCortadosEmCaracteres()
    {
        Falsa &falsa = falsaCarregada();
        ExecucaoAsuan execucao;
        // 120 copies of a letter that takes two bytes in UTF-8, so a cut by bytes would differ
        // from a cut by letters.
        QVERIFY(execucao.montar(db::Engine::Sqlite, QString(120, QChar(u'ç'))));
        execucao.iniciar(::falsa);
        // Exactly 100 whole letters reach ConnectOPC.
        QCOMPARE(falsa.chamadas().value(0), QStringLiteral("ConnectOPC(,%1,-1)").arg(QString(100, QChar(u'ç'))));
        execucao.parar();
    }

    // The real library and the simulated PLC: boxes end to end, and a PLC restart in the middle of the run.
    void plcSimulado_data() { addEngineRows(); }
    void plcSimulado()
    {
        QFETCH(int, engine);
        // semNode gives a non-empty reason when the simulated PLC cannot run here, and the test is
        // then skipped.
        if (const QString motivo = PlcSimulado::semNode(); !motivo.isEmpty())
            QSKIP(qPrintable(motivo));
        PlcSimulado plc;
        QVERIFY2(plc.iniciar(), qPrintable(plc.erro));
        ExecucaoAsuan execucao;
        // The PLC's URL becomes the server name in the station's parameter row.
        QVERIFY(execucao.montar(db::Engine(engine), plc.url()));
        // This time the real OPC library, named at build time, is loaded.
        execucao.iniciar(QStringLiteral(KORVA_OPC_LIBRARY));

        const QString primeira = QStringLiteral("000000123000000004711012%950g");
        // The simulated PLC raises a box with this text.
        plc.comando(QStringLiteral("caixa ") + primeira);
        QTRY_COMPARE_WITH_TIMEOUT(execucao.roteiro->processadas.load(), 1, espera);
        QTRY_VERIFY_WITH_TIMEOUT(
            execucao.log.contains(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + primeira), espera);

        plc.comando(QStringLiteral("reinicia 1500"));
        // The outage while the PLC restarts adds a single ERROR_9996 row.
        QTRY_COMPARE_WITH_TIMEOUT(mensagens(), QStringList({ Erros::ERROR_9996.texto }), espera);
        QVERIFY(plc.aguardarPronto(espera));
        // The restarted PLC forgot the station's "1": the station says it again once the PLC answers.
        const QString segunda = QStringLiteral("000000123000000004811012%951g");
        plc.comando(QStringLiteral("caixa ") + segunda);
        QTRY_COMPARE_WITH_TIMEOUT(execucao.roteiro->processadas.load(), 2, espera);
        QTRY_VERIFY_WITH_TIMEOUT(
            execucao.log.contains(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + segunda), espera);
        // The run came back without a second row.
        QCOMPARE(mensagens(), QStringList({ Erros::ERROR_9996.texto }));
        execucao.parar();
    }
};

// QTEST_MAIN creates the application before any test, which applicationDirPath in Falsa and in
// iniciar needs.
QTEST_MAIN(TstLeitorAsuan)
#include "tst_leitorasuan.moc"
