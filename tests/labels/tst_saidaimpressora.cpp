// The printer transports as a plant wires them: a network label printer (the simulator), a file, a serial line
// (pseudo-terminal), a print queue of a private print server, and the printer text device printing to a PDF.

#include "DispositivosDeTeste.h"
#include "Error.h"
#include "EtiquetasTeste.h"
#include "FilaCups.h"
#include "SaidaImpressora.h"
#include "SaidasEtiquetaUi.h"
#include "StationSettings.h"
#include "TFixCriticalSection.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <thread>

using namespace korva;
using namespace korva::labels;

namespace {

// Every send in this file is compared against this text's UTF-8 bytes, and the accented words show
// whether the encoding survives each transport. Ports and shares get CR LF appended to the label,
// while the queue found by the GENERIC word gets the bytes alone.
const QString zpl = QStringLiteral("^XA^CI28^FO30,30^A0N,30,30^FDCoxão mole ç ã ^FS^XZ");

// A file that cannot be opened reads as an empty array, so a missing output shows up as a failed
// comparison in the caller rather than as an error here.
QByteArray arquivo(const QString &caminho)
{
    QFile entrada(caminho);
    return entrada.open(QIODevice::ReadOnly) ? entrada.readAll() : QByteArray();
}

// WriteOnly truncates an existing file, so each call leaves exactly the given bytes. The tests use
// it to plant content that a send must replace or must leave alone.
void gravar(const QString &caminho, const QByteArray &conteudo)
{
    QFile saida(caminho);
    QVERIFY(saida.open(QIODevice::WriteOnly));
    saida.write(conteudo);
}

// The message of the send's failure: what the operator is told, with the reason as detail.
Error falhaDoEnvio(const QString &texto, const QString &porta)
{
    try {
        EnviarTextoPorta(texto, porta);
    } catch (const Error &erro) {
        return erro;
    }
    // A send that returns normally yields this marker, whose message matches none of the expected
    // failure texts, so the caller's comparison reports the unexpected success.
    return Error(QStringLiteral("sent"));
}

} // namespace

class TestSaidaImpressora : public QObject
{
    Q_OBJECT

    QTemporaryDir pasta;
    // Path of the label printer simulator, fixed at build time by KORVA_SIM_IMPRESSORA and handed
    // to test::Simulador::iniciar.
    QString simulador = QStringLiteral(KORVA_SIM_IMPRESSORA);

    // All output lives under the one temporary folder, and each slot picks its own names so that
    // jobs from different slots never share a file or folder.
    QString trabalhos(const QString &nome) const { return QDir(pasta.path()).filePath(nome); }

private slots:
    void initTestCase()
    {
        test::isolarPastasDoUsuario(pasta.filePath(QStringLiteral("usuario")));
        // Stalled printers give up quickly here.
        const auto ajustes = stationSettings();
        // Both timeouts at 1500 ms keep the refused and stalled network cases short, since the
        // stalled row only ends when the write timeout runs out.
        ajustes->setValue(QStringLiteral("printers/writeTimeoutMs"), 1500);
        ajustes->setValue(QStringLiteral("printers/connectTimeoutMs"), 1500);
    }

    void networkPrinterGetsTheLabelByteForByte_data()
    {
        QTest::addColumn<QString>("forma");
        // Both address forms must reach the same printer; %1 is filled with the simulator's port
        // in the test.
        QTest::newRow("host:port") << QStringLiteral("127.0.0.1:%1");
        QTest::newRow("socket://") << QStringLiteral("socket://127.0.0.1:%1");
    }
    void networkPrinterGetsTheLabelByteForByte()
    {
        QFETCH(QString, forma);
        const QString saida = trabalhos(QString::fromLatin1(QTest::currentDataTag()).remove(QRegularExpression("\\W")));
        test::Simulador impressora;
        // Port 0 lets the simulator take any free port, which is read back through porta(); on
        // failure the simulator's own error text is printed.
        QVERIFY2(impressora.iniciar(simulador, { "--tcp", "0", "--pasta", saida }), qPrintable(impressora.erro));
        EnviarTextoPorta(zpl, forma.arg(impressora.porta()));
        const QString job = QDir(saida).filePath(QStringLiteral("trabalho-0001.prn"));
        // The simulator writes its job file on its own schedule, so the check polls for up to 5 s;
        // the single send gives the single job numbered 0001.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(job), 5000);
        // Byte for byte: the label as UTF-8, followed by the CR LF that the port send adds.
        QCOMPARE(arquivo(job), zpl.toUtf8() + "\r\n");
    }

    void networkPrinterFailures_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<int>("tamanho");
        QTest::addColumn<QString>("mensagem");
        // A refused connection fails while the port is being opened, so its detail starts
        // differently from the two rows below, which fail while writing.
        QTest::newRow("refused") << "recusar" << 100 << "Problemas ao abrir a porta";
        // Larger than the socket buffers, so that the write itself meets the failure.
        QTest::newRow("closed mid-job") << "fechar=1000" << (32 << 20) << "Problemas ao enviar dados";
        // 32 << 20 is 33,554,432 characters. Against a printer that stops reading, the send blocks
        // until the 1500 ms write timeout ends it.
        QTest::newRow("stalled") << "travar" << (32 << 20) << "Problemas ao enviar dados";
    }
    void networkPrinterFailures()
    {
        QFETCH(QString, modo);
        QFETCH(int, tamanho);
        QFETCH(QString, mensagem);
        test::Simulador impressora;
        QVERIFY2(impressora.iniciar(simulador, { "--tcp", "0", "--pasta", trabalhos("falhas"), "--modo", modo }),
            qPrintable(impressora.erro));
        const QString porta = QStringLiteral("127.0.0.1:%1").arg(impressora.porta());
        const Error erro = falhaDoEnvio(QString(tamanho, QLatin1Char('X')), porta);
        // Whatever the cause, the operator's message names only the port. The cause is in the
        // detail, which is compared by prefix because more text may follow it.
        QCOMPARE(erro.message(),
            QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !"));
        QVERIFY2(erro.detail().startsWith(mensagem), qPrintable(erro.detail()));
    }

    void fileAndSerialLine()
    {
        const QString destino = trabalhos(QStringLiteral("etiqueta.zpl"));
        // The older content must be replaced, not appended to, as the comparison right after the
        // send shows.
        gravar(destino, "older label that must go");
        EnviarTextoPorta(zpl, destino);
        QCOMPARE(arquivo(destino), zpl.toUtf8() + "\r\n");

        // Pseudo-terminal pair: the sends go to end a, and the reader on end b receives what a
        // printer on the line would.
        test::ParSerial linha;
        QVERIFY2(linha.iniciar(), qPrintable(linha.erro));
        // COM7 and LPT1 are both aliases of the same end, so all four sends below arrive at the
        // one reader in send order.
        test::definirAlias(QStringLiteral("COM7"), linha.a);
        test::definirAlias(QStringLiteral("LPT1"), linha.a);
        test::LeitorDispositivo impressora(linha.b);
        EnviarTextoPorta(zpl, QStringLiteral("COM7"));
        EnviarTextoPorta(QStringLiteral("^XA^XZ"), linha.a);
        // Windows names written with a colon are the same ports.
        EnviarTextoPorta(QStringLiteral("^XA^FDLPT^XZ"), QStringLiteral("LPT1:"));
        // In the source this is \\.\com7:, the device-namespace form in lower case; it still
        // resolves to the COM7 alias.
        EnviarTextoPorta(QStringLiteral("^XA^FDCOM^XZ"), QStringLiteral("\\\\.\\com7:"));
        // Four jobs, each ended by CR LF, concatenated in the order they were sent.
        QCOMPARE(impressora.ler(), zpl.toUtf8() + "\r\n^XA^XZ\r\n^XA^FDLPT^XZ\r\n^XA^FDCOM^XZ\r\n");
        // The aliases are cleared so that the later slots start with none.
        test::limparAliases();
    }

    // A port value that names no printer must fail: never a file in the station's working folder that counts as
    // printed, never a write through a link.
    void unknownPortsAndLinksAreRefused_data()
    {
        QTest::addColumn<QString>("porta");
        QTest::newRow("relative name") << QStringLiteral("etiqueta.prn");
        QTest::newRow("drive path") << QStringLiteral("C:\\etiquetas\\zebra.prn");
        QTest::newRow("server without share") << QStringLiteral("\\\\SERVIDOR");
        QTest::newRow("share with a folder") << QStringLiteral("\\\\SERVIDOR\\ZEBRA\\fila");
        QTest::newRow("colon on a file name") << QStringLiteral("ZEBRA:");
        // For this row the test creates a symbolic link to the target file and sends to the link's
        // path.
        QTest::newRow("link to a file") << QStringLiteral("link");
    }
    void unknownPortsAndLinksAreRefused()
    {
        QFETCH(QString, porta);
        // A fresh folder for each row. It is the current folder during the sends, so a relative
        // port name would land inside it and be counted below.
        QTemporaryDir trabalho;
        const QString alvo = trabalho.filePath(QStringLiteral("alvo"));
        // Content that the link row would overwrite if the send followed the link.
        gravar(alvo, "must stay");
        if (porta == QLatin1String("link")) {
            porta = trabalho.filePath(QStringLiteral("link"));
            QVERIFY(QFile::link(alvo, porta));
        }
        const QString anterior = QDir::currentPath();
        QVERIFY(QDir::setCurrent(trabalho.path()));
        const Error erro = falhaDoEnvio(zpl, porta);
        // The recorder starts after the text send, so the one message counted at the end comes
        // from the file send, which reports its failure instead of throwing.
        test::MensagensGravadas mensagens;
        gravar(trabalho.filePath(QStringLiteral("etiqueta_1")), "^XA^XZ\r\n");
        // Returns true on failure; printFileToPort shows false for a delivered file.
        const bool falhouArquivo = EnviarArquivoPorta(trabalho.filePath(QStringLiteral("etiqueta_1")), porta);
        // Restored before any assertion, since a failing QCOMPARE returns from the slot and would
        // leave the process in a folder that is about to be removed.
        QDir::setCurrent(anterior);

        QCOMPARE(erro.message(),
            QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !"));
        QVERIFY2(erro.detail().startsWith(QStringLiteral("Problemas ao abrir a porta ")), qPrintable(erro.detail()));
        QVERIFY(falhouArquivo);
        QCOMPARE(mensagens.tomar().size(), 1);
        // The folder holds alvo and etiqueta_1, plus the link itself on the link row (3 instead of
        // 2); any extra entry is a file that the port created.
        QCOMPARE(QDir(trabalho.path()).entryList(QDir::Files | QDir::System).size(),
            porta.endsWith(QLatin1String("link")) ? 3 : 2);
        QCOMPARE(arquivo(alvo), QByteArray("must stay"));
    }

    void missingDeviceFailsWithoutCreatingAFile()
    {
        const QString ausente = QStringLiteral("/dev/korva-impressora-ausente");
        const Error erro = falhaDoEnvio(zpl, ausente);
        QCOMPARE(erro.message(),
            QStringLiteral("Problemas ao abrir conexão com a porta ") + ausente + QStringLiteral(" da impressora !"));
        QVERIFY(erro.detail().startsWith(QStringLiteral("Problemas ao abrir a porta ")));
        // The failed open must not leave a regular file at the device path.
        QVERIFY(!QFile::exists(ausente));
        // An unaliased parallel port is the line printer device, which this machine does not have either.
        test::definirAlias(QStringLiteral("LPT3"), {});
        // LPT3 maps to /dev/lp2: the device number is one less than the port's.
        QVERIFY(falhaDoEnvio(zpl, QStringLiteral("LPT3")).detail().contains(QStringLiteral("/dev/lp2")));
    }

    void blankTextSendsNothing()
    {
        const QString destino = trabalhos(QStringLiteral("vazio.zpl"));
        // Text made only of blanks and line breaks is not sent, so no output file appears.
        EnviarTextoPorta(QStringLiteral("  \r\n "), destino);
        QVERIFY(!QFile::exists(destino));
    }

    void printFileToPort()
    {
        test::MensagensGravadas mensagens;
        const QString origem = trabalhos(QStringLiteral("etiqueta_123"));
        const QString destino = trabalhos(QStringLiteral("porta.prn"));
        // Print files are in the ANSI code page; their bytes reach the printer unchanged, lines joined.
        gravar(origem, "^XA^FDCora\xe7\xe3o^FS\r\n^XZ\r\n");
        // false means delivered. The CR LF inside the label is dropped, and one CR LF ends the
        // job.
        QCOMPARE(EnviarArquivoPorta(origem, destino), false);
        QCOMPARE(arquivo(destino), QByteArray("^XA^FDCora\xe7\xe3o^FS^XZ\r\n"));

        // An empty print file delivers nothing: the call succeeds and no output file is created.
        gravar(origem, "");
        QFile::remove(destino);
        QCOMPARE(EnviarArquivoPorta(origem, destino), false);
        QVERIFY(!QFile::exists(destino));

        // A missing print file fails (true) but shows no message to the operator, as the next
        // check confirms.
        QCOMPARE(EnviarArquivoPorta(trabalhos(QStringLiteral("nao-existe")), destino), true);
        QVERIFY(mensagens.tomar().isEmpty());

        gravar(origem, "^XA^XZ\r\n");
        // A device that cannot be opened fails and is reported once, with a font size of 20 and
        // the error sound.
        QCOMPARE(EnviarArquivoPorta(origem, QStringLiteral("/dev/korva-impressora-ausente")), true);
        const auto relatadas = mensagens.tomar();
        QCOMPARE(relatadas.size(), 1);
        QCOMPARE(relatadas.first().texto,
            QStringLiteral("Problemas ao abrir a porta /dev/korva-impressora-ausente da impressora !"));
        QCOMPARE(relatadas.first().tamanhoFonte, 20);
        QVERIFY(relatadas.first().somErro);
    }

    void printQueues()
    {
        if (!test::ServidorCups::disponivel())
            QSKIP("cupsd is not installed (scripts/install-deps.sh installs it)");
        test::ServidorCups servidor;
        QVERIFY2(servidor.iniciar(), qPrintable(servidor.erro));
        test::MensagensGravadas mensagens;
        // The current printer starts as another queue, so the GENERIC lookup below can be seen
        // changing it.
        DefinirImpressoraAtual(QStringLiteral("Padrao"));

        // GENERIC: the first queue whose name holds the word, which becomes the current printer.
        EnviarTextoPorta(zpl, QStringLiteral("generic"));
        // The queue found by the word receives the label without the CR LF that a port send
        // appends; the 10 s poll covers the spooler's delay.
        QTRY_COMPARE_WITH_TIMEOUT(servidor.saida(QStringLiteral("Zebra_Generic_Expedicao")), zpl.toUtf8(), 10000);
        QCOMPARE(ImpressoraAtual(), QStringLiteral("Zebra_Generic_Expedicao"));

        // A print file on GENERIC reaches the raw spooler as UTF-8, its lines joined, as a direct text would.
        const QString classica = trabalhos(QStringLiteral("etiqueta_generic"));
        gravar(classica, "^XA^FDCora\xe7\xe3o^FS\r\n^XZ\r\n");
        QCOMPARE(EnviarArquivoPorta(classica, QStringLiteral("GENERIC")), false);
        // The queue's output accumulates, so the expected bytes are the first job followed by this
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(servidor.saida(QStringLiteral("Zebra_Generic_Expedicao")),
            zpl.toUtf8() + QStringLiteral("^XA^FDCoração^FS^XZ").toUtf8(), 10000);

        // A shared printer is the queue of the share's name; a share without such a queue is refused, clearly.
        DefinirImpressoraAtual(QStringLiteral("Zebra_Generic_Expedicao"));
        EnviarTextoPorta(zpl, QStringLiteral("\\\\SERVIDOR\\Padrao"));
        QTRY_COMPARE_WITH_TIMEOUT(servidor.saida(QStringLiteral("Padrao")), zpl.toUtf8() + "\r\n", 10000);
        // Sending to a share leaves the current printer unchanged.
        QCOMPARE(ImpressoraAtual(), QStringLiteral("Zebra_Generic_Expedicao"));
        const Error semFila = falhaDoEnvio(zpl, QStringLiteral("\\\\SERVIDOR\\ZEBRA"));
        QVERIFY2(semFila.detail().contains(QStringLiteral("Nenhuma fila de impressão \"ZEBRA\"")),
            qPrintable(semFila.detail()));

        // A print file goes to the queue unchanged, line breaks included.
        const QString origem = trabalhos(QStringLiteral("etiqueta_spool"));
        gravar(origem, "^XA^FDCora\xe7\xe3o^FS\r\n^XZ\r\n");
        // EnviarArquivoSpool returns 0 on success, unlike the bool of the port functions, where
        // false means success.
        QCOMPARE(EnviarArquivoSpool(origem, QStringLiteral("Padrao")), 0);
        QTRY_COMPARE_WITH_TIMEOUT(servidor.saida(QStringLiteral("Padrao")),
            zpl.toUtf8() + "\r\n" + QByteArray("^XA^FDCora\xe7\xe3o^FS\r\n^XZ\r\n"), 10000);

        // A queue that takes no jobs: reported with the print server's own reason, never counted as printed.
        QVERIFY(EnviarArquivoSpool(origem, QStringLiteral("Recusa")) != 0);
        const auto relatadas = mensagens.tomar();
        QCOMPARE(relatadas.size(), 1);
        QVERIFY(relatadas.first().texto.startsWith(
            QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => ")));
        // Spool failures use a font size of 9 and carry the print server's reason in the detail.
        QCOMPARE(relatadas.first().tamanhoFonte, 9);
        QVERIFY2(relatadas.first().detalhe.contains(QStringLiteral("not accepting jobs")),
            qPrintable(relatadas.first().detalhe));
        DefinirImpressoraAtual(QStringLiteral("Recusa"));
        try {
            // The first argument names no queue, yet the expected refusal reason ties the job to
            // the current printer, Recusa.
            EnviarTextoSpoolRaw(QStringLiteral("nenhuma fila assim"), zpl);
            QFAIL("a refused job counted as sent");
        } catch (const Error &erro) {
            QVERIFY(erro.message().startsWith(QStringLiteral("Problemas ao adicionar a impressão")));
            QVERIFY(erro.detail().contains(QStringLiteral("not accepting jobs")));
        }

        // A print queue orders its own jobs: while a port job holds the print lock, queue jobs still go.
        const QString semTrava = trabalhos(QStringLiteral("etiqueta_sem_trava"));
        gravar(semTrava, "^XA^FDfila^FS^XZ\r\n");
        QSemaphore segurando;
        QSemaphore liberar;
        // Holds the port print lock until liberar is released; segurando tells the main thread
        // that the lock is taken.
        std::thread portaOcupada([&] {
            std::lock_guard trava(TravaImpressao());
            segurando.release();
            liberar.acquire();
        });
        // The sends may start only once the lock is held, or the test would pass without any
        // contention on the lock.
        segurando.acquire();
        // Runs on another thread, so a send that waits for the lock shows up as a timeout instead
        // of hanging the test.
        auto envios = std::async(std::launch::async, [&] {
            EnviarTextoPorta(zpl, QStringLiteral("GENERIC"));
            EnviarTextoPorta(zpl, QStringLiteral("\\\\SERVIDOR\\Padrao"));
            return EnviarArquivoSpool(semTrava, QStringLiteral("Padrao"));
        });
        const bool enviados = envios.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        // Released and joined before the verification, since a failing QVERIFY returns from the
        // slot, and destroying a joinable std::thread terminates the process.
        liberar.release();
        portaOcupada.join();
        QVERIFY2(enviados, "a queue job waited for the port lock");
        // get rethrows any Error from the two text sends; 0 is the success code of the spool call.
        QCOMPARE(envios.get(), 0);
        // Padrao already holds earlier jobs, so only the tail is checked: the share send's label
        // with CR LF, then the print file unchanged.
        QTRY_VERIFY_WITH_TIMEOUT(
            servidor.saida(QStringLiteral("Padrao")).endsWith(zpl.toUtf8() + "\r\n^XA^FDfila^FS^XZ\r\n"), 10000);
    }

    void textDevicePrintsTheLinesInThePdf()
    {
        const QString pdf = trabalhos(QStringLiteral("tsprn.pdf"));
        // Installs a device that writes a PDF to the given path and keeps the device it replaces.
        // That device is restored right after the send, so later sends reach it again.
        const DispositivoTexto anterior = instalarDispositivoTexto(criarDispositivoTextoQPrinter(pdf));
        // The TSPRN port goes to the installed text device; each part separated by CR LF must
        // appear as its own text in the PDF.
        EnviarTextoPorta(QStringLiteral("PRIMEIRA LINHA\r\nSEGUNDA LINHA 123"), QStringLiteral("TSPRN"));
        instalarDispositivoTexto(anterior);
        QProcess pdftotext;
        // pdftotext with "-" writes the extracted text to standard output.
        pdftotext.start(QStringLiteral("pdftotext"), { pdf, QStringLiteral("-") });
        QVERIFY(pdftotext.waitForFinished(10000));
        const QString texto = QString::fromUtf8(pdftotext.readAllStandardOutput());
        QVERIFY2(
            texto.contains(QStringLiteral("PRIMEIRA LINHA")) && texto.contains(QStringLiteral("SEGUNDA LINHA 123")),
            qPrintable(texto));
    }
};

int main(int argc, char *argv[])
{
    // A QApplication rather than a core one, since the text device test prints through QPrinter,
    // which needs a GUI application object.
    QApplication app(argc, argv);
    TestSaidaImpressora teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_saidaimpressora.moc"
