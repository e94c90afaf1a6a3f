// Secured sessions against node-opcua: one simulated PLC offering every policy and mode with a user, the client
// table against it, a wrong password, an untrusted certificate trusted through korva-opc, a channel renewed during a
// run, the library by its server name from the station settings; and PLCs of other certificates (an expired one, a
// 4096-bit key).

#include "BibliotecaOpc.h"
#include "CanalRenovado.h"
#include "PlcSimulado.h"
#include "UaClient.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using namespace korva::opc;
using namespace korva::test;
using korva::sim::PlcSimulado;

namespace {

// The user the simulated PLC is started with through --usuario, and the one the clients log in as.
constexpr char kUsuario[] = "operador";
constexpr char kSenha[] = "segredo-da-linha";

// Ten seconds from the call, fresh for each client step.
ua::Deadline prazo()
{
    return ua::Clock::now() + std::chrono::seconds(10);
}

// Builds client settings from names. The policy is looked up by name and the mode is parsed and
// dereferenced, so each mode given here must be one the parser knows.
ua::ClientSettings ajustes(const QString &politica, const QString &modo, const QString &usuario,
    const std::string &senha, const QString &pasta)
{
    ua::ClientSettings ajustes;
    ajustes.security.policy = ua::findSecurityPolicy(politica.toStdString());
    ajustes.security.mode = *ua::parseSecurityMode(modo.toStdString());
    ajustes.security.userName = usuario.toStdString();
    ajustes.security.password = senha;
    ajustes.security.certificateFolder = pasta.toStdString();
    return ajustes;
}

// Returns an empty string when the file cannot be opened.
QString lerArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? QString::fromLatin1(arquivo.readAll()) : QString();
}

// Adds the certificate, in PEM or DER form, to the trusted list of the certificate store in pasta.
void confiar(const QString &pasta, const QString &certificado)
{
    QFile arquivo(certificado);
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    ua::CertificateStore(pasta.toStdString())
        .trust(ua::crypto::Certificate::fromPemOrDer(arquivo.readAll().toStdString()));
}

// What the library logged while the test ran.
QStringList g_registro;
// Message handler that keeps every message text, whatever its type. It is a plain function, so
// what it collects goes into the namespace-level list.
void registrar(QtMsgType, const QMessageLogContext &, const QString &texto)
{
    g_registro << texto;
}

} // namespace

class tst_OpcSeguro : public QObject
{
    Q_OBJECT

    QTemporaryDir m_pasta;
    // Certificate folder that trusts the shared PLC; a test that needs an untrusted start uses its
    // own folder instead.
    QString m_pki; // the certificate folder that trusts the PLC
    PlcSimulado m_plc;

    std::string url() const { return m_plc.url().toStdString(); }

    // The tool with the test's settings and certificate folder.
    int ferramenta(const QStringList &argumentos, const QString &pki, QString *saida = nullptr, QString *erro = nullptr)
    {
        QProcess processo;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("XDG_CONFIG_HOME"), m_pasta.path());
        // Each call picks the certificate folder the tool uses, so
        // certificadoNaoConfiavelConfiadoPelaFerramenta can work in a folder of its own.
        ambiente.insert(QStringLiteral("KORVA_OPC_PKI"), pki);
        processo.setProcessEnvironment(ambiente);
        processo.start(QStringLiteral(KORVA_OPC_TOOL), argumentos);
        // -1 when the tool does not finish within 30 s; the outputs are read only when asked for.
        if (!processo.waitForFinished(30000))
            return -1;
        if (saida)
            *saida = QString::fromUtf8(processo.readAllStandardOutput());
        if (erro)
            *erro = QString::fromUtf8(processo.readAllStandardError());
        return processo.exitCode();
    }

private slots:
    void initTestCase()
    {
        if (const QString motivo = PlcSimulado::semNode(); !motivo.isEmpty())
            QSKIP(qPrintable(motivo));
        QVERIFY(m_pasta.isValid());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_pasta.path());
        m_pki = m_pasta.filePath(QStringLiteral("pki"));
        // Set for this process as well, so the library loaded here uses the folder that trusts the
        // PLC.
        qputenv("KORVA_OPC_PKI", m_pki.toLocal8Bit());
        // The simulator offers the secured endpoints and accepts the user operador with the
        // password held in kSenha.
        m_plc.opcoes = QStringList { QStringLiteral("--seguranca"), QStringLiteral("--usuario"),
            QStringLiteral("%1:%2").arg(QLatin1String(kUsuario), QLatin1String(kSenha)) };
        QVERIFY2(m_plc.iniciar(), qPrintable(m_plc.erro));
        QVERIFY(!m_plc.certificado().isEmpty());
        // The PLC's certificate is trusted before any secured connection is tried.
        confiar(m_pki, m_plc.certificado());
    }

    void cadaPoliticaEModo_data()
    {
        QTest::addColumn<QString>("politica");
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("usuario");
        QTest::newRow("None anônimo") << "None"
                                      << "None"
                                      << "";
        // On a channel without security the password is encrypted for the server's certificate all the same.
        QTest::newRow("None com usuário") << "None"
                                          << "None" << kUsuario;
        // Two policies × two modes × anonymous or with the user gives 8 rows, on top of the two
        // None rows.
        for (const char *politica : { "Basic256Sha256", "Aes128_Sha256_RsaOaep" })
            for (const char *modo : { "Sign", "SignAndEncrypt" })
                for (const char *usuario : { "", kUsuario })
                    QTest::addRow("%s %s %s", politica, modo, *usuario ? "com usuário" : "anônimo")
                        << politica << modo << usuario;
    }
    void cadaPoliticaEModo()
    {
        QFETCH(QString, politica);
        QFETCH(QString, modo);
        QFETCH(QString, usuario);
        ua::Client client(ajustes(politica, modo, usuario, kSenha, m_pki));
        client.connect(url(), prazo());
        QVERIFY(client.connected());
        // A server certificate is kept only when the mode is not None.
        QCOMPARE(client.serverCertificate().isNull(), modo == QLatin1String("None"));
        // A text of 164 kB: a message of many chunks, each sealed.
        const auto valores = client.read({ { ua::NodeId::fromString(2, "Diagnostico.Versao") },
                                             { ua::NodeId::fromString(2, "Diagnostico.Registro") } },
            prazo());
        QCOMPARE(QString::fromStdString(valores[0].value.text), QStringLiteral("Asuan simulado 1.0"));
        // 4000 lines of 41 bytes less the final separator: 163999 bytes, the whole log.
        QCOMPARE(valores[1].value.text.size(), size_t(4000 * 41 - 1));
        ua::Variant zero;
        zero.type = ua::BuiltinType::Int16;
        zero.integer = 0;
        // One status per written node, Good for the single Int16 write.
        QCOMPARE(client.write({ { ua::NodeId::fromString(2, "Esteira.Leitura[9]"), zero } }, prazo()),
            std::vector<uint32_t> { ua::status::Good });
        client.disconnect(prazo());
    }

    void senhaErradaRecusada_data()
    {
        QTest::addColumn<QString>("modo");
        QTest::addColumn<QString>("senha");
        QTest::addColumn<QString>("status");
        QTest::newRow("senha errada") << "SignAndEncrypt"
                                      << "errada"
                                      << "BadUserAccessDenied";
        QTest::newRow("senha vazia") << "Sign"
                                     << ""
                                     << "BadUserAccessDenied";
    }
    void senhaErradaRecusada()
    {
        QFETCH(QString, modo);
        QFETCH(QString, senha);
        QFETCH(QString, status);
        ua::Client client(ajustes(QStringLiteral("Basic256Sha256"), modo, kUsuario, senha.toStdString(), m_pki));
        try {
            // Connecting must throw, and QFAIL catches the case where it returns normally.
            client.connect(url(), prazo());
            QFAIL("connected");
        } catch (const ua::Error &erro) {
            // The error's status code, compared by name.
            QCOMPARE(QString::fromStdString(ua::statusName(erro.code())), status);
        }
        QVERIFY(!client.connected());
    }

    // A PLC the plant has not trusted yet is refused with its thumbprint, which korva-opc then trusts.
    void certificadoNaoConfiavelConfiadoPelaFerramenta()
    {
        // A fresh folder with nothing trusted yet.
        const QString pki = m_pasta.filePath(QStringLiteral("pki-nova"));
        const QStringList ler { QStringLiteral("--policy"), QStringLiteral("Aes128_Sha256_RsaOaep"),
            QStringLiteral("--mode"), QStringLiteral("SignAndEncrypt"), QStringLiteral("read"), m_plc.url(),
            QStringLiteral("Diagnostico.Versao") };
        QString saida, erro;
        // Exit code 2, and the error names the thumbprint in the exact "korva-opc cert trust" form
        // the next steps reuse.
        QCOMPARE(ferramenta(ler, pki, &saida, &erro), 2);
        const QRegularExpression digitos(QStringLiteral("korva-opc cert trust ([0-9A-F]{40})"));
        const auto achado = digitos.match(erro);
        QVERIFY2(achado.hasMatch() && erro.contains(QLatin1String("not trusted")), qPrintable(erro));
        const QString impressao = achado.captured(1);

        QCOMPARE(ferramenta({ QStringLiteral("cert"), QStringLiteral("list") }, pki, &saida), 0);
        // The refused certificate is listed as the single rejected one.
        QVERIFY2(saida.contains(QLatin1String("rejected (1):\n") + impressao), qPrintable(saida));
        // Trust accepts a 12-character prefix of the thumbprint.
        QCOMPARE(ferramenta({ QStringLiteral("cert"), QStringLiteral("trust"), impressao.left(12) }, pki), 0);
        QCOMPARE(ferramenta(ler, pki, &saida, &erro), 0);
        QCOMPARE(saida, QStringLiteral("Asuan simulado 1.0\n"));

        QCOMPARE(ferramenta({ QStringLiteral("cert"), QStringLiteral("remove"), impressao }, pki), 0);
        // Once removed from trust, the read is refused again with 2.
        QCOMPARE(ferramenta(ler, pki), 2);
        // A thumbprint that matches nothing gives exit code 5.
        QCOMPARE(ferramenta({ QStringLiteral("cert"), QStringLiteral("remove"), QStringLiteral("00000000") }, pki), 5);
        // The client's own certificate was made on first use, its key the user's alone.
        QCOMPARE(ferramenta({ QStringLiteral("cert"), QStringLiteral("show") }, pki, &saida), 0);
        QVERIFY2(saida.contains(QLatin1String("urn:")), qPrintable(saida));
        // The private key must have no read or write bits for group or others.
        QCOMPARE(QFile::permissions(pki + QStringLiteral("/own/private/key.pem"))
                & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
            QFile::Permissions());
    }

    // The answers the server sealed under the old token still open after the renewal.
    void canalRenovadoDuranteAExecucao()
    {
        // The same check as the client test, but with signing and encryption and a user login.
        const QString erro = lerAtravesDeUmaRenovacao(
            ajustes(QStringLiteral("Basic256Sha256"), QStringLiteral("SignAndEncrypt"), kUsuario, kSenha, m_pki),
            url());
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }

    // The station's eleven entry points, unchanged: the security comes with the server's name.
    void bibliotecaPeloNomeDoServidor()
    {
        BibliotecaOpc opc;
        const QString falha = opc.carregar();
        QVERIFY2(falha.isEmpty(), qPrintable(falha));
        {
            // The server's security settings are keys under its name in opcServers. The block ends
            // estacao, so the file is written and closed before its name is read below.
            QSettings estacao(
                QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"));
            estacao.setValue(QStringLiteral("opc/timeoutMs"), 5000);
            estacao.beginGroup(QStringLiteral("opcServers"));
            estacao.setValue(QStringLiteral("Korva.Seguro.OPC"), m_plc.url());
            estacao.setValue(QStringLiteral("Korva.Seguro.OPC/policy"), QStringLiteral("Aes128_Sha256_RsaOaep"));
            estacao.setValue(QStringLiteral("Korva.Seguro.OPC/mode"), QStringLiteral("SignAndEncrypt"));
            estacao.setValue(QStringLiteral("Korva.Seguro.OPC/user"), QLatin1String(kUsuario));
            estacao.setValue(QStringLiteral("Korva.Seguro.OPC/password"), QLatin1String(kSenha));
            estacao.endGroup();
            estacao.sync();
            // Readable and writable by the owner only; the library refuses a connection otherwise,
            // as shown further down.
            QVERIFY(QFile::setPermissions(estacao.fileName(), QFile::ReadOwner | QFile::WriteOwner));
        }
        const QString arquivo
            = QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"))
                  .fileName();
        g_registro.clear();
        // From here until the previous handler is restored, every message goes into g_registro.
        const auto anterior = qInstallMessageHandler(registrar);
        const int32_t conexao = opc.ConnectOPC("", "Korva.Seguro.OPC", -1);
        QVERIFY(conexao > 0);
        const int32_t grupo = opc.AddOPCGroup(conexao, "", nullptr, nullptr);
        const int32_t item = opc.AddOPCItem(conexao, grupo, "Diagnostico.Versao");
        OpcValue valor {};
        QCOMPARE(opc.ReadOPCItem(conexao, grupo, item, &valor, nullptr, nullptr), 1);
        QCOMPARE(QString::fromUtf8(valor.text), QStringLiteral("Asuan simulado 1.0"));
        QCOMPARE(opc.DisconnectOPC(conexao), 1);

        // A password others could read is refused, and said so without showing it.
        QVERIFY(QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        // Once others may read the file, connecting by this name returns -1.
        QCOMPARE(opc.ConnectOPC("", "Korva.Seguro.OPC", -1), -1);
        QVERIFY(QFile::setPermissions(arquivo, QFile::ReadOwner | QFile::WriteOwner));
        // Nor does a refused password show up in the log.
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"))
            .setValue(QStringLiteral("opcServers/Korva.Seguro.OPC/password"), QStringLiteral("outra-senha-errada"));
        // A wrong password stored in the settings also gives -1, logged with BadUserAccessDenied.
        QCOMPARE(opc.ConnectOPC("", "Korva.Seguro.OPC", -1), -1);
        qInstallMessageHandler(anterior);
        const QString registro = g_registro.join(QLatin1Char('\n'));
        QVERIFY2(registro.contains(QLatin1String("chmod 600")), qPrintable(registro));
        QVERIFY2(registro.contains(QLatin1String("BadUserAccessDenied")), qPrintable(registro));
        // Neither the right password nor the wrong one may appear in the log.
        QVERIFY(!registro.contains(QLatin1String(kSenha)) && !registro.contains(QLatin1String("outra-senha-errada")));
        // The settings file still holds its content after the refusals.
        QVERIFY(!lerArquivo(arquivo).isEmpty());
    }

    // PLCs of other certificates, each its own: one expired (trusted, and refused all the same for its dates), one
    // of a 4096-bit key (its encryption blocks pass 256 bytes and take the extra padding byte).
    void outrosCertificadosDoPlc_data()
    {
        QTest::addColumn<QStringList>("opcoes");
        // An empty status means the connection must succeed.
        QTest::addColumn<QString>("status"); // empty: connects
        QTest::newRow("vencido") << QStringList { QStringLiteral("--certificado-vencido") }
                                 << "BadCertificateTimeInvalid";
        QTest::newRow("chave de 4096 bits") << QStringList { QStringLiteral("--chave"), QStringLiteral("4096") } << "";
    }
    void outrosCertificadosDoPlc()
    {
        QFETCH(QStringList, opcoes);
        QFETCH(QString, status);
        // A PLC of its own for each row, stopped when it goes out of scope.
        PlcSimulado plc;
        plc.opcoes = QStringList { QStringLiteral("--seguranca"), QStringLiteral("--usuario"),
            QStringLiteral("%1:%2").arg(QLatin1String(kUsuario), QLatin1String(kSenha)) }
            + opcoes;
        QVERIFY2(plc.iniciar(), qPrintable(plc.erro));
        // Even the expired certificate is trusted, so its refusal can only come from its dates.
        confiar(m_pki, plc.certificado());
        for (const char *politica : { "Basic256Sha256", "Aes128_Sha256_RsaOaep" }) {
            ua::Client client(
                ajustes(QLatin1String(politica), QStringLiteral("SignAndEncrypt"), kUsuario, kSenha, m_pki));
            try {
                client.connect(plc.url().toStdString(), prazo());
                // A row that expects a refusal fails here if the connection succeeds.
                QVERIFY2(status.isEmpty(), "connected");
                const auto valores = client.read({ { ua::NodeId::fromString(2, "Diagnostico.Versao") } }, prazo());
                QCOMPARE(QString::fromStdString(valores[0].value.text), QStringLiteral("Asuan simulado 1.0"));
                client.disconnect(prazo());
            } catch (const ua::Error &erro) {
                // Reached for any error. With the 4096-bit row's empty status, any throw fails
                // this comparison.
                QCOMPARE(QString::fromStdString(ua::statusName(erro.code())), status);
                QVERIFY2(QString::fromUtf8(erro.what()).contains(QLatin1String("expired on")), erro.what());
            }
        }
    }
};

QTEST_GUILESS_MAIN(tst_OpcSeguro)
#include "tst_OpcSeguro.moc"
