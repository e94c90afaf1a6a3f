// The OPC client library as the Asuan station uses it: loaded with dlopen, its eleven entry points resolved by
// name, against the simulated PLC on loopback. Also the OPC UA client under it where the library's narrow values
// cannot show the fault: a text longer than a chunk, the secure channel's renewal.

#include "BibliotecaOpc.h"
#include "CanalRenovado.h"
#include "OpcValues.h"
#include "PlcSimulado.h"
#include "UaClient.h"

#include <QDateTime>
#include <QProcess>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cstring>
#include <thread>

using namespace korva;
using namespace korva::opc;
using namespace korva::test;
using korva::sim::PlcSimulado;

namespace {

// Builds the library's tagged OpcValue from a QVariant, choosing the member by the variant's meta
// type. Any other type, including an invalid QVariant, becomes OPC_EMPTY, which is what the
// "vazio" write row sends.
OpcValue comoValor(const QVariant &v)
{
    // Zero-initialised so the members the chosen branch leaves alone (the text for a number, the
    // numbers for a text) read as zero.
    OpcValue value {};
    switch (v.typeId()) {
    case QMetaType::QString:
        value.type = OPC_TEXT;
        // qstrncpy copies at most OPC_TEXT_SIZE - 1 bytes and always adds the terminator, so a
        // longer text is cut instead of running past the buffer.
        qstrncpy(value.text, v.toString().toUtf8().constData(), OPC_TEXT_SIZE);
        break;
    // A plain int and a qlonglong both go to the same 64-bit integer member.
    case QMetaType::Int:
    case QMetaType::LongLong:
        value.type = OPC_INTEGER;
        value.integer = v.toLongLong();
        break;
    case QMetaType::Double:
        value.type = OPC_REAL;
        value.real = v.toDouble();
        break;
    case QMetaType::Bool:
        value.type = OPC_BOOLEAN;
        value.boolean = v.toBool();
        break;
    default:
        value.type = OPC_EMPTY;
    }
    return value;
}

// The PLC's event log, as tools/sim/plc builds it.
std::string registroDoPlc()
{
    // Builds 4000 lines joined by newlines, each with a five-digit zero-padded index. Each line is
    // 40 characters, 41 with its separator, and the first line has no separator, so the text is
    // 4000 * 41 - 1 = 163999 bytes. tst_OpcSeguro checks that same size.
    std::string texto;
    for (int i = 0; i < 4000; ++i)
        texto += (i ? "\n" : "")
            + QStringLiteral("evento %1: esteira em operacao normal").arg(i, 5, 10, QLatin1Char('0')).toStdString();
    return texto;
}

// A deadline ten seconds from the moment of the call, so each client step (connect, read,
// disconnect) gets a fresh budget of its own.
ua::Deadline prazo()
{
    return ua::Clock::now() + std::chrono::seconds(10);
}

} // namespace

// One loaded library, one connection and one group are shared by every test function. initTestCase
// opens them and cleanupTestCase closes them. QtTest runs the slots in the order they are
// declared, and that order matters: the typed reads come before the writes that change those
// items, and the freeze and restart tests come last.
class tst_OpcClient : public QObject
{
    Q_OBJECT

private:
    // Registers a name in the shared group. The tests take a positive result as the handle and 0
    // as a refusal.
    int32_t item(const char *nome) { return m_opc.AddOPCItem(m_conexao, m_grupo, nome); }
    // Reads the item; the status in *status.
    OpcValue ler(int32_t handle, int32_t *status = nullptr, uint64_t *tempo = nullptr, int32_t *qualidade = nullptr)
    {
        // Starts all-zero, so a read that leaves the value untouched hands back an empty value
        // instead of stack garbage.
        OpcValue data {};
        // The time and quality pointers pass straight through; the other tests show the library
        // accepts null for them.
        const int32_t resultado = m_opc.ReadOPCItem(m_conexao, m_grupo, handle, &data, tempo, qualidade);
        if (status)
            *status = resultado;
        return data;
    }
    // Uses only the text member, which the typed-read test shows the library fills for integers,
    // reals and booleans as well.
    QString texto(int32_t handle) { return QString::fromUtf8(ler(handle).text); }

    // Temporary folder that holds the station settings for this process and, through
    // XDG_CONFIG_HOME, for the command-line tool. It is deleted with the test object.
    QTemporaryDir m_pasta;
    PlcSimulado m_plc;
    BibliotecaOpc m_opc;
    // Stays -1 until initTestCase connects. cleanupTestCase only disconnects a positive handle, so
    // a skipped or failed start closes nothing.
    int32_t m_conexao = -1;
    // 0 is the value AddOPCGroup returns on failure, so it also means "no group yet".
    int32_t m_grupo = 0;

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips the whole test case when the simulator cannot run; motivo
        // says why.
        if (const QString motivo = PlcSimulado::semNode(); !motivo.isEmpty())
            QSKIP(qPrintable(motivo));
        QVERIFY(m_pasta.isValid());
        // The library reads the station settings of this process' user: a folder of the test's own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_pasta.path());
        QVERIFY2(m_plc.iniciar(), qPrintable(m_plc.erro));
        QSettings ajustes(
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"));
        // The library's time-out of 1.5 s. It bounds how long the read against the frozen PLC in
        // plcParadoNaoPrendeAChamada can block.
        ajustes.setValue(QStringLiteral("opc/timeoutMs"), 1500);
        // Maps a server name to the simulator's URL. The by-name connection row and the tool's
        // "ler pelo nome do servidor" row resolve through this entry.
        ajustes.setValue(QStringLiteral("opcServers/Korva.Simulador.OPC"), m_plc.url());
        // Flushed to disk before the library is loaded and reads it.
        ajustes.sync();

        const QString erro = m_opc.carregar();
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
        // Returns a positive connection handle on success and -1 on failure, as
        // semServidorDevolveMenosUm checks.
        m_conexao = m_opc.ConnectOPC("", m_plc.url().toUtf8().constData(), -1);
        QVERIFY(m_conexao > 0);
        int32_t taxa = 0;
        float banda = 0;
        // Rate and deadband are out-parameters. conectaPeloEnderecoOuPeloNome passes null for
        // both.
        m_grupo = m_opc.AddOPCGroup(m_conexao, "", &taxa, &banda);
        QVERIFY(m_grupo > 0);
    }

    void cleanupTestCase()
    {
        if (m_conexao > 0) {
            QCOMPARE(m_opc.DisconnectOPC(m_conexao), 1);
            // Disconnecting a handle that is already closed returns 0, not 1.
            QCOMPARE(m_opc.DisconnectOPC(m_conexao), 0);
        }
    }

    void conectaPeloEnderecoOuPeloNome_data()
    {
        QTest::addColumn<QString>("servidor");
        // One row connects by URL, the other by the opcServers name written in initTestCase.
        QTest::newRow("endereço") << m_plc.url();
        QTest::newRow("nome das configurações") << QStringLiteral("Korva.Simulador.OPC");
    }
    void conectaPeloEnderecoOuPeloNome()
    {
        QFETCH(QString, servidor);
        const int32_t conexao = m_opc.ConnectOPC("", servidor.toUtf8().constData(), -1);
        QVERIFY(conexao > 0);
        // Each connect gets a new handle, so closing this one leaves the shared connection open.
        QVERIFY(conexao != m_conexao);
        const int32_t grupo = m_opc.AddOPCGroup(conexao, "", nullptr, nullptr);
        const int32_t handle = m_opc.AddOPCItem(conexao, grupo, "Diagnostico.Versao");
        OpcValue data {};
        QCOMPARE(m_opc.ReadOPCItem(conexao, grupo, handle, &data, nullptr, nullptr), 1);
        QCOMPARE(QString::fromUtf8(data.text), QStringLiteral("Asuan simulado 1.0"));
        QCOMPARE(m_opc.DisconnectOPC(conexao), 1);
    }

    void semServidorDevolveMenosUm_data()
    {
        QTest::addColumn<QByteArray>("servidor");
        // Binds an ephemeral port and closes it again, so the connection attempt finds no listener
        // on that port.
        QTcpServer livre;
        QVERIFY(livre.listen(QHostAddress::LocalHost));
        const QByteArray porta = QByteArray::number(livre.serverPort());
        livre.close();
        QTest::newRow("porta sem servidor") << "opc.tcp://127.0.0.1:" + porta;
        QTest::newRow("nome sem endereço configurado") << QByteArray("Outro.Servidor.OPC");
        QTest::newRow("endereço malformado") << QByteArray("opc.tcp://127.0.0.1:porta");
        // An empty QByteArray still gives constData() a terminated empty string, not a null
        // pointer.
        QTest::newRow("vazio") << QByteArray();
    }
    void semServidorDevolveMenosUm()
    {
        QFETCH(QByteArray, servidor);
        QCOMPARE(m_opc.ConnectOPC("", servidor.constData(), -1), -1);
        // Null server and node arguments give -1. Note that the failure values differ: ConnectOPC
        // and NumberOfOPCItems give -1, AddOPCGroup gives 0.
        QCOMPARE(m_opc.ConnectOPC(nullptr, nullptr, 0), -1);
        QCOMPARE(m_opc.AddOPCGroup(-1, "", nullptr, nullptr), 0);
        QCOMPARE(m_opc.NumberOfOPCItems(-1), -1);
    }

    void navegaOsItensDoServidor()
    {
        // 2 conveyor flags + 32 readings + 4 diagnostics = 38 names. doisThreadsAoMesmoTempo
        // cycles through i % 38 on the strength of this count.
        QStringList esperados { QStringLiteral("Esteira.EstacaoDisponivel"), QStringLiteral("Esteira.LeituraPronta") };
        for (int i = 0; i < 32; ++i)
            esperados << QStringLiteral("Esteira.Leitura[%1]").arg(i);
        esperados << QStringLiteral("Diagnostico.Versao") << QStringLiteral("Diagnostico.EmOperacao")
                  << QStringLiteral("Diagnostico.Temperatura") << QStringLiteral("Diagnostico.Registro");

        const int32_t quantos = m_opc.NumberOfOPCItems(m_conexao);
        QCOMPARE(quantos, int32_t(esperados.size()));
        QStringList nomes;
        // Room for 100 characters and the terminator.
        char nome[101];
        for (int32_t i = 0; i < quantos; ++i) {
            QCOMPARE(m_opc.GetOPCItemName(m_conexao, i, nome, sizeof nome), 1);
            nomes << QString::fromUtf8(nome);
        }
        // The library's browse order is not fixed, so both lists are sorted before they are
        // compared.
        nomes.sort();
        esperados.sort();
        QCOMPARE(nomes, esperados);

        // An index equal to the count, a negative index and a zero-size buffer each return 0.
        QCOMPARE(m_opc.GetOPCItemName(m_conexao, quantos, nome, sizeof nome), 0);
        QCOMPARE(m_opc.GetOPCItemName(m_conexao, -1, nome, sizeof nome), 0);
        QCOMPARE(m_opc.GetOPCItemName(m_conexao, 0, nome, 0), 0);
        // A short buffer gets the name cut and terminated.
        char curto[8];
        // An 8-byte buffer holds 7 characters and the terminator. Every expected name is longer
        // than 7, so the cut length is exactly 7.
        QCOMPARE(m_opc.GetOPCItemName(m_conexao, 0, curto, sizeof curto), 1);
        QCOMPARE(qstrlen(curto), 7u);
    }

    void registraItemExistenteERecusaOAusente_data()
    {
        QTest::addColumn<QByteArray>("nome");
        QTest::addColumn<bool>("existe");
        QTest::newRow("nome simples") << QByteArray("Esteira.LeituraPronta") << true;
        // An explicit namespace-2 string node id resolves to the same variable as the plain name.
        QTest::newRow("node id") << QByteArray("ns=2;s=Esteira.LeituraPronta") << true;
        QTest::newRow("item de leitura") << QByteArray("Esteira.Leitura[31]") << true;
        QTest::newRow("ausente") << QByteArray("Esteira.Leitura[32]") << false;
        QTest::newRow("numérico ausente") << QByteArray("ns=2;i=999999") << false;
        // A folder node exists but is not a variable, so it is refused like a missing name.
        QTest::newRow("pasta, não variável") << QByteArray("Esteira") << false;
        QTest::newRow("node id inválido") << QByteArray("ns=x;s=Esteira.LeituraPronta") << false;
        QTest::newRow("vazio") << QByteArray("") << false;
    }
    void registraItemExistenteERecusaOAusente()
    {
        QFETCH(QByteArray, nome);
        QFETCH(bool, existe);
        const int32_t handle = item(nome.constData());
        // A positive handle exactly when the row says the item exists.
        QCOMPARE(handle > 0, existe);
        if (existe) {
            // Registering the same name again gives a new, distinct handle.
            QVERIFY(item(nome.constData()) != handle);
            // A group handle that is not on this connection refuses the item with 0.
            QCOMPARE(m_opc.AddOPCItem(m_conexao, m_grupo + 100, nome.constData()), 0);
            // After removal the handle reads with status 0, and a second removal of it returns 0.
            QCOMPARE(m_opc.RemoveOPCItem(m_conexao, m_grupo, handle), 1);
            int32_t status = -1;
            ler(handle, &status);
            QCOMPARE(status, 0);
            QCOMPARE(m_opc.RemoveOPCItem(m_conexao, m_grupo, handle), 0);
        }
    }

    void removeOGrupoComSeusItens()
    {
        // A second group on the same connection gets its own handle.
        const int32_t grupo = m_opc.AddOPCGroup(m_conexao, "outro", nullptr, nullptr);
        QVERIFY(grupo > 0 && grupo != m_grupo);
        const int32_t handle = m_opc.AddOPCItem(m_conexao, grupo, "Diagnostico.Versao");
        QVERIFY(handle > 0);
        // Removing the group invalidates its items too: reading through it, adding to it and
        // removing it again all return 0.
        QCOMPARE(m_opc.RemoveOPCGroup(m_conexao, grupo), 1);
        OpcValue data {};
        QCOMPARE(m_opc.ReadOPCItem(m_conexao, grupo, handle, &data, nullptr, nullptr), 0);
        QCOMPARE(m_opc.AddOPCItem(m_conexao, grupo, "Diagnostico.Versao"), 0);
        QCOMPARE(m_opc.RemoveOPCGroup(m_conexao, grupo), 0);
    }

    void leValoresTipados_data()
    {
        QTest::addColumn<QByteArray>("nome");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("texto");
        // These expected values are the simulator's start values. The row order relies on this
        // test running before escreveConvertendoParaOTipoDoItem writes EmOperacao and Temperatura.
        QTest::newRow("inteiro") << QByteArray("Esteira.LeituraPronta") << int(OPC_INTEGER) << QStringLiteral("0");
        QTest::newRow("texto") << QByteArray("Diagnostico.Versao") << int(OPC_TEXT)
                               << QStringLiteral("Asuan simulado 1.0");
        QTest::newRow("booleano") << QByteArray("Diagnostico.EmOperacao") << int(OPC_BOOLEAN) << QStringLiteral("1");
        QTest::newRow("real") << QByteArray("Diagnostico.Temperatura") << int(OPC_REAL) << QStringLiteral("4.5");
    }
    void leValoresTipados()
    {
        QFETCH(QByteArray, nome);
        QFETCH(int, tipo);
        QFETCH(QString, texto);
        int32_t status = 0, qualidade = 0;
        uint64_t tempo = 0;
        const OpcValue data = ler(item(nome.constData()), &status, &tempo, &qualidade);
        QCOMPARE(status, 1);
        QCOMPARE(data.type, tipo);
        QCOMPARE(QString::fromUtf8(data.text), texto);
        QCOMPARE(qualidade, OPC_QUALITY_GOOD);
        if (tipo == OPC_BOOLEAN)
            QCOMPARE(data.boolean, 1);
        if (tipo == OPC_INTEGER)
            QCOMPARE(data.integer, 0);
        if (tipo == OPC_REAL)
            QCOMPARE(data.real, 4.5);

        // The time stamp is the server's clock of now: the same day on this machine.
        double data_hora = 0;
        // The check expects a day count from 1899-12-30 with the time of day as a fraction. For
        // example, 86400000 ms after the epoch is 1 + 25569 = day 25570.
        QCOMPARE(m_opc.ConvertFileTimeToVBDate(&tempo, &data_hora), 1);
        const double agora
            = double(QDateTime::currentMSecsSinceEpoch()) / 86400000.0 + 25569.0; // 1970-01-01 is day 25569
        // The allowed gap is 1/24 of a day, which is one hour; the difference is printed if the
        // check fails.
        QVERIFY2(qAbs(data_hora - agora) < 1.0 / 24, qPrintable(QString::number(data_hora - agora)));
    }

    void escreveConvertendoParaOTipoDoItem_data()
    {
        QTest::addColumn<QByteArray>("nome");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<bool>("aceito");
        QTest::addColumn<QString>("lido");
        // The integer item takes text, whole reals and booleans. Non-numeric text, an out-of-range
        // number, a fraction and an empty value are refused, and a refusal must leave the stored
        // value as it was.
        const QByteArray inteiro("Esteira.EstacaoDisponivel");
        QTest::newRow("texto 1 num inteiro") << inteiro << QVariant(QStringLiteral("1")) << true << QStringLiteral("1");
        QTest::newRow("texto 0 com espaços")
            << inteiro << QVariant(QStringLiteral(" 0 ")) << true << QStringLiteral("0");
        QTest::newRow("inteiro") << inteiro << QVariant(1) << true << QStringLiteral("1");
        QTest::newRow("real inteiro") << inteiro << QVariant(0.0) << true << QStringLiteral("0");
        QTest::newRow("booleano") << inteiro << QVariant(true) << true << QStringLiteral("1");
        QTest::newRow("texto não numérico") << inteiro << QVariant(QStringLiteral("abc")) << false << QString();
        QTest::newRow("fora da faixa") << inteiro << QVariant(QStringLiteral("70000")) << false << QString();
        QTest::newRow("real com fração") << inteiro << QVariant(0.5) << false << QString();
        QTest::newRow("vazio") << inteiro << QVariant() << false << QString();
        QTest::newRow("texto") << QByteArray("Diagnostico.Versao") << QVariant(QStringLiteral("versão 2 ✓")) << true
                               << QStringLiteral("versão 2 ✓");
        QTest::newRow("número num texto")
            << QByteArray("Diagnostico.Versao") << QVariant(12) << true << QStringLiteral("12");
        QTest::newRow("booleano por texto")
            << QByteArray("Diagnostico.EmOperacao") << QVariant(QStringLiteral("0")) << true << QStringLiteral("0");
        // A comma decimal separator is accepted and reads back with a dot.
        QTest::newRow("real com vírgula") << QByteArray("Diagnostico.Temperatura") << QVariant(QStringLiteral("5,25"))
                                          << true << QStringLiteral("5.25");
    }
    void escreveConvertendoParaOTipoDoItem()
    {
        QFETCH(QByteArray, nome);
        QFETCH(QVariant, valor);
        QFETCH(bool, aceito);
        QFETCH(QString, lido);
        const int32_t handle = item(nome.constData());
        QVERIFY(handle > 0);
        // Read first, so the last check can show that a refused write changed nothing.
        const QString antes = texto(handle);
        const OpcValue value = comoValor(valor);
        QCOMPARE(m_opc.WriteOPCItem(m_conexao, m_grupo, handle, &value, 0), aceito ? 1 : 0);
        // On refusal the item must still read as it did before the write.
        QCOMPARE(texto(handle), aceito ? lido : antes);
    }

    // korva-opc, as the plant's IT runs it: the output and the exit code.
    void ferramentaDeLinhaDeComando_data()
    {
        QTest::addColumn<QStringList>("argumentos");
        QTest::addColumn<int>("saida");
        QTest::addColumn<QString>("impresso"); // the start of standard output
        const QString url = m_plc.url();
        // Items no other test writes.
        QTest::newRow("ler") << QStringList { "read", "-v", url, "Esteira.Leitura[3]" } << 0
                             << "0\ntype Int16, quality Good";
        QTest::newRow("ler pelo nome do servidor")
            << QStringList { "read", "Korva.Simulador.OPC", "ns=2;s=Esteira.Leitura[5]" } << 0 << "0\n";
        QTest::newRow("escrever") << QStringList { "write", url, "Diagnostico.Temperatura", "7.25" } << 0 << "";
        QTest::newRow("navegar") << QStringList { "browse", url } << 0 << "Esteira.EstacaoDisponivel";
        QTest::newRow("acompanhar") << QStringList { "watch", "--count", "1", url, "Esteira.Leitura[7]" } << 0 << "";
        // Exit codes by cause: 1 for wrong usage, 2 when there is no server, 3 for a missing item,
        // 4 for a refused value.
        QTest::newRow("item ausente") << QStringList { "read", url, "Esteira.Nada" } << 3 << "";
        QTest::newRow("valor recusado") << QStringList { "write", url, "Esteira.LeituraPronta", "sim" } << 4 << "";
        QTest::newRow("sem servidor") << QStringList { "read", "Outro.Servidor.OPC", "X" } << 2 << "";
        QTest::newRow("uso errado") << QStringList { "read", url } << 1 << "";
        QTest::newRow("opção desconhecida") << QStringList { "--rapido", "read", url, "X" } << 1 << "";
    }
    void ferramentaDeLinhaDeComando()
    {
        QFETCH(QStringList, argumentos);
        QFETCH(int, saida);
        QFETCH(QString, impresso);
        QProcess ferramenta;
        // The tool reads the station settings of the test's own folder.
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        // XDG_CONFIG_HOME makes the child's user-scope QSettings resolve to the test's folder,
        // which holds the settings written in initTestCase.
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), m_pasta.path());
        ferramenta.setProcessEnvironment(ambiente);
        ferramenta.start(QStringLiteral(KORVA_OPC_TOOL), argumentos);
        // Bounded at 30 s, so a hanging tool fails the row instead of blocking the run.
        QVERIFY(ferramenta.waitForFinished(30000));
        const QString erro = QString::fromUtf8(ferramenta.readAllStandardError());
        QVERIFY2(ferramenta.exitCode() == saida, qPrintable(erro));
        // A failure always says why.
        QVERIFY(saida == 0 || !erro.isEmpty());
        const QString texto = QString::fromUtf8(ferramenta.readAllStandardOutput());
        // An empty impresso means the output is not checked.
        QVERIFY2(impresso.isEmpty() || texto.startsWith(impresso), qPrintable(texto));
        if (argumentos.first() == QLatin1String("watch"))
            QVERIFY(texto.contains(QLatin1String("Esteira.Leitura[7] = 0")));
    }

    // The station reads a slot by calling the library for every position of the slot's handle array, most of them
    // 0: those calls must leave what the real one read.
    void handleZeroNaoMudaNada()
    {
        // Sets the item to 1 first, so a write through handle 0 would show up as a change to 0 at
        // the end.
        const int32_t disponivel = item("Esteira.EstacaoDisponivel");
        const OpcValue um = comoValor(QStringLiteral("1"));
        QCOMPARE(m_opc.WriteOPCItem(m_conexao, m_grupo, disponivel, &um, 0), 1);

        // Sentinel values that a call through handle 0 must leave untouched.
        OpcValue data = comoValor(QStringLiteral("intacto"));
        uint64_t tempo = 12345;
        int32_t qualidade = 77;
        // Both handle 0 on a good connection and connection -1 return 0 and leave data, time and
        // quality as they were.
        QCOMPARE(m_opc.ReadOPCItem(m_conexao, m_grupo, 0, &data, &tempo, &qualidade), 0);
        QCOMPARE(m_opc.ReadOPCItem(-1, 0, 0, &data, &tempo, &qualidade), 0);
        QCOMPARE(data.type, int(OPC_TEXT));
        QCOMPARE(QByteArray(data.text), QByteArray("intacto"));
        QCOMPARE(tempo, 12345u);
        QCOMPARE(qualidade, 77);

        const OpcValue zero = comoValor(QStringLiteral("0"));
        QCOMPARE(m_opc.WriteOPCItem(m_conexao, m_grupo, 0, &zero, 0), 0);
        QCOMPARE(texto(disponivel), QStringLiteral("1"));
    }

    void textoLongoChegaEmVariosBlocos()
    {
        // Through the library: the value is cut to its text buffer.
        const OpcValue data = ler(item("Diagnostico.Registro"));
        QCOMPARE(data.type, int(OPC_TEXT));
        // Through the library the value is cut to OPC_TEXT_SIZE - 1 characters. It starts with the
        // first entries of the log that registroDoPlc rebuilds.
        QCOMPARE(qstrlen(data.text), uint(OPC_TEXT_SIZE - 1));
        QVERIFY(QByteArray(data.text).startsWith("evento 00000: esteira em operacao normal\nevento 00001"));

        // Through the client: all 164 kB, answered in chunks of at most 64 kB, come back whole.
        ua::Client client;
        client.connect(m_plc.url().toStdString(), prazo());
        // Namespace index 2 matches the "ns=2" form the library accepts.
        const auto valores = client.read({ { ua::NodeId::fromString(2, "Diagnostico.Registro") } }, prazo());
        QCOMPARE(valores.front().value.type, ua::BuiltinType::String);
        // Compared with the full 163999-byte text that registroDoPlc builds.
        QVERIFY(valores.front().value.text == registroDoPlc());
        client.disconnect(prazo());
    }

    void canalRenovadoAntesDeExpirar()
    {
        // Uses default-constructed client settings.
        const QString erro = lerAtravesDeUmaRenovacao({}, m_plc.url().toStdString());
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // The reading thread reads while the GUI thread writes the handshake flags.
    void doisThreadsAoMesmoTempo()
    {
        const int32_t pronta = item("Esteira.LeituraPronta");
        const int32_t disponivel = item("Esteira.EstacaoDisponivel");
        // Atomic because both threads increment it.
        std::atomic<int> falhas { 0 };
        // Each good read is followed by a read through handle 0, the pattern the station uses when
        // it walks a slot's handle array.
        std::thread leitor([&] {
            for (int i = 0; i < 200; ++i) {
                OpcValue data {};
                if (m_opc.ReadOPCItem(m_conexao, m_grupo, pronta, &data, nullptr, nullptr) != 1
                    || data.type != OPC_INTEGER)
                    ++falhas;
                m_opc.ReadOPCItem(m_conexao, m_grupo, 0, &data, nullptr, nullptr);
            }
        });
        // Writes alternate 0 and 1, and each is followed by a name lookup that cycles over the 38
        // browsed items.
        std::thread escritor([&] {
            char nome[101];
            for (int i = 0; i < 100; ++i) {
                const OpcValue value = comoValor(QString::number(i % 2));
                if (m_opc.WriteOPCItem(m_conexao, m_grupo, disponivel, &value, 0) != 1)
                    ++falhas;
                if (m_opc.GetOPCItemName(m_conexao, i % 38, nome, sizeof nome) != 1)
                    ++falhas;
            }
        });
        leitor.join();
        escritor.join();
        // Both threads are joined before the count is read.
        QCOMPARE(falhas.load(), 0);
    }

    // A PLC that answers nothing holds no call past the time-out; once it answers again the library reconnects.
    void plcParadoNaoPrendeAChamada()
    {
        const int32_t versao = item("Diagnostico.Versao");
        // Read while the PLC still answers, to know what the recovery must bring back.
        const QString antes = texto(versao);
        QVERIFY(!antes.isEmpty());
        m_plc.congelar();
        int32_t status = -1, qualidade = -1;
        // Sentinels that the failing read is expected to overwrite.
        uint64_t tempo = 1;
        const OpcValue data = ler(versao, &status, &tempo, &qualidade);
        m_plc.descongelar();
        // Unlike the handle-0 case, a communication failure does overwrite the outputs: status 0,
        // an empty value, time 0 and the comm-failure quality.
        QCOMPARE(status, 0);
        QCOMPARE(data.type, int(OPC_EMPTY));
        QCOMPARE(tempo, 0u);
        QCOMPARE(qualidade, OPC_QUALITY_COMM_FAILURE);
        // Retries for up to 20 s until the library's reconnect brings back the same text.
        QTRY_COMPARE_WITH_TIMEOUT(texto(versao), antes, 20000);
    }

    // Last: the PLC restarts (its tags back to their start values); the same handles work again.
    void reiniciaOPlcEReconecta()
    {
        const int32_t disponivel = item("Esteira.EstacaoDisponivel");
        const OpcValue um = comoValor(QStringLiteral("1"));
        // Sets the item to 1, so its return to the start value of 0 proves the PLC really
        // restarted.
        QCOMPARE(m_opc.WriteOPCItem(m_conexao, m_grupo, disponivel, &um, 0), 1);
        m_plc.comando(QStringLiteral("reinicia 1500"));
        int32_t status = 1;
        // The comma expression reads, then yields the status; the loop waits until reads start
        // failing.
        QTRY_COMPARE_WITH_TIMEOUT((ler(disponivel, &status), status), 0, 10000);
        // Waits up to 60 s for the simulator to report it is ready again.
        QVERIFY2(m_plc.aguardarPronto(60000), qPrintable(m_plc.erro));
        QTRY_COMPARE_WITH_TIMEOUT((ler(disponivel, &status), status), 1, 20000);
        // The old handle works again and shows the start value 0; the write after it goes through
        // the same handle.
        QCOMPARE(texto(disponivel), QStringLiteral("0"));
        QCOMPARE(m_opc.WriteOPCItem(m_conexao, m_grupo, disponivel, &um, 0), 1);
        QCOMPARE(texto(disponivel), QStringLiteral("1"));
    }
};

QTEST_GUILESS_MAIN(tst_OpcClient)
#include "tst_OpcClient.moc"
