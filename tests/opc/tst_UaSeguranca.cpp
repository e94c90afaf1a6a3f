// The secure channel's security without a server: what the client seals a server can open and the reverse (a
// second ChannelSecurity with the roles swapped stands for the server), tampering refused, the previous token's
// keys kept across a renewal; and the certificate store's files, trust and checks.

#include "UaCertificates.h"
#include "UaChunks.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace korva::opc;
using ua::crypto::Certificate;
using ua::crypto::PrivateKey;

namespace {

// Checks the secure channel's sealing and the certificate store with no server running. Two
// ChannelSecurity objects share one policy and mode but swap certificates and keys, so one plays
// the client and the other the server. A chunk is laid out in clear by emClaro, sealed by one side
// and opened by the other. Symmetric MSG chunks need both sides to have exchanged nonces through
// setToken first. The keys and certificates made once in initTestCase serve every test, and each
// certificate store test works in its own temporary directory.
struct Par
{
    ua::ChannelSecurity cliente, servidor;
};

// Status codes are compared by name so that a failing comparison prints readable names instead of
// numbers.
QString nomeDoStatus(uint32_t codigo)
{
    return QString::fromStdString(ua::statusName(codigo));
}

// A chunk as UaChunks lays it out before sealing: header (size unset), channel, security header, sequence, request.
std::string emClaro(
    std::string_view tipo, const std::string &cabecalhoSeguro, uint32_t sequencia, std::string_view corpo)
{
    ua::Encoder e;
    e.raw(tipo);
    // 'F' marks the chunk as final.
    e.byte('F');
    // The size stays zero here; seal writes the real length, which the OPN test checks.
    e.uint32(0);
    e.uint32(5);
    e.raw(cabecalhoSeguro);
    e.uint32(sequencia);
    // Request id 9, after the sequence number; opening returns these eight bytes before the body,
    // hence the substr(8) calls below.
    e.uint32(9);
    e.raw(corpo);
    return std::move(e.bytes());
}

// The symmetric security header is just the token id, four bytes, which is why MSG chunks leave 8
// + 4 + 4 = 16 bytes in clear.
std::string token(uint32_t id)
{
    ua::Encoder e;
    e.uint32(id);
    return std::move(e.bytes());
}

} // namespace

// The member keys and certificates are made once in initTestCase and shared by all slots.
class tst_UaSeguranca : public QObject
{
    Q_OBJECT

    PrivateKey m_chaveCliente, m_chaveServidor;
    Certificate m_cliente, m_servidor;

    // Returns null for an unknown policy or mode so that QVERIFY(p) fails the row rather than
    // crashing; each side holds its own certificate and key plus the peer's certificate.
    std::unique_ptr<Par> par(const QString &politica, const QString &modo)
    {
        const auto *policy = ua::findSecurityPolicy(politica.toStdString());
        const auto mode = ua::parseSecurityMode(modo.toStdString());
        if (!policy || !mode)
            return nullptr;
        return std::make_unique<Par>(Par { ua::ChannelSecurity(*policy, *mode, m_cliente, m_chaveCliente, m_servidor),
            ua::ChannelSecurity(*policy, *mode, m_servidor, m_chaveServidor, m_cliente) });
    }

    // Both sides' nonces exchanged for a token, as OpenSecureChannel does.
    static void trocarNonces(Par &p, uint32_t id)
    {
        // Both nonces are made before either setToken, and each side receives the other's nonce,
        // as the two ends of a real exchange would.
        const std::string doCliente = p.cliente.newClientNonce();
        const std::string doServidor = p.servidor.newClientNonce();
        p.cliente.setToken(id, doServidor);
        p.servidor.setToken(id, doCliente);
    }

private slots:
    void initTestCase()
    {
        m_chaveCliente = PrivateKey::generate(2048);
        // A server of 3072 bits: its encryption blocks are past 256 bytes and take the extra padding byte.
        m_chaveServidor = PrivateKey::generate(3072);
        m_cliente = Certificate::selfSigned(m_chaveCliente, "cliente", "urn:teste:cliente", "localhost", 30);
        m_servidor = Certificate::selfSigned(m_chaveServidor, "servidor", "urn:teste:servidor", "localhost", 30);
    }

    void selaEAbreEmCadaPoliticaEModo_data()
    {
        QTest::addColumn<QString>("politica");
        QTest::addColumn<QString>("modo");
        // Four rows: two policies, each in Sign and in SignAndEncrypt.
        for (const char *politica : { "Basic256Sha256", "Aes128_Sha256_RsaOaep" })
            for (const char *modo : { "Sign", "SignAndEncrypt" })
                QTest::addRow("%s %s", politica, modo) << politica << modo;
    }
    void selaEAbreEmCadaPoliticaEModo()
    {
        QFETCH(QString, politica);
        QFETCH(QString, modo);
        const auto p = par(politica, modo);
        QVERIFY(p);

        // OpenSecureChannel, both ways: signed with the sender's key, encrypted for the receiver's certificate.
        for (const auto *lado : { &p->cliente, &p->servidor }) {
            const auto &outro = lado == &p->cliente ? p->servidor : p->cliente;
            const std::string cabecalho = lado->asymmetricHeader();
            const std::string claro = emClaro("OPN", cabecalho, 1, "pedido de canal");
            // The part left in clear: the 8-byte message header, the channel id and the asymmetric
            // header. It is signed but not encrypted.
            const size_t tamanho = 8 + 4 + cabecalho.size();
            const std::string selado = lado->seal("OPN", claro, tamanho);
            // OPN chunks are encrypted in both modes, so the clear text never shows.
            QVERIFY(selado.find("pedido de canal") == std::string::npos);
            // Bytes 4 to 7 hold the size that seal filled in, which must equal the sealed length.
            QCOMPARE(ua::Decoder(std::string_view(selado).substr(4)).uint32(), uint32_t(selado.size()));
            QVERIFY(outro.open("OPN", 0, selado, tamanho) == claro.substr(tamanho));
        }

        trocarNonces(*p, 7);
        const std::string corpo(3000, 'c');
        const size_t tamanho = 16;
        const std::string selado = p->servidor.seal("MSG", emClaro("MSG", token(7), 2, corpo), tamanho);
        // Only in Sign mode does the body stay readable in the sealed chunk.
        QCOMPARE(selado.find(corpo) == std::string::npos, modo == QLatin1String("SignAndEncrypt"));
        QCOMPARE(p->cliente.open("MSG", 7, selado, tamanho).substr(8), corpo);
        const std::string doCliente = p->cliente.seal("MSG", emClaro("MSG", token(7), 3, corpo), tamanho);
        QCOMPARE(p->servidor.open("MSG", 7, doCliente, tamanho).substr(8), corpo);

        // One bit changed anywhere, header included, and the chunk is refused.
        for (const size_t onde : { size_t(5), tamanho + 1, selado.size() / 2, selado.size() - 1 }) {
            std::string adulterado = selado;
            adulterado[onde] = char(adulterado[onde] ^ 0x01);
            try {
                p->cliente.open("MSG", 7, adulterado, tamanho);
                QFAIL(qPrintable(QStringLiteral("byte %1 changed and accepted").arg(onde)));
            } catch (const ua::Error &erro) {
                QCOMPARE(nomeDoStatus(erro.code()), QStringLiteral("BadSecurityChecksFailed"));
            }
        }
    }

    // A message of many chunks through the framing: each chunk within the server's buffer, reassembled whole.
    void mensagemEmVariosBlocosSelados()
    {
        const auto p = par(QStringLiteral("Basic256Sha256"), QStringLiteral("SignAndEncrypt"));
        trocarNonces(*p, 3);
        ua::TransportLimits limites;
        limites.receiveBufferSize = 8192;
        std::string corpo;
        for (int i = 0; i < 30000; ++i)
            corpo += char('a' + i % 26);
        uint32_t sequencia = 50;
        const auto blocos = ua::encodeChunks("MSG", 5, p->servidor, sequencia, 9, corpo, limites);
        // 30000 bytes in 8192-byte buffers, less headers and security overhead, need at least four
        // chunks.
        QVERIFY(blocos.size() >= 4);
        ua::MessageAssembler montador(limites);
        // The assembler opens chunks through the client's side; the Par must outlive it.
        montador.setSecurity(&p->cliente);
        montador.await(9);
        for (const auto &bloco : blocos) {
            QVERIFY(bloco.size() <= 8192);
            montador.append(bloco);
        }
        const auto mensagem = montador.next();
        QVERIFY(mensagem);
        QVERIFY(mensagem->body == corpo);
    }

    // After a renewal the client sends under the new token; what the server sent under the old one still opens,
    // anything older or unknown does not.
    void renovacaoGuardaOTokenAnterior()
    {
        const auto p = par(QStringLiteral("Aes128_Sha256_RsaOaep"), QStringLiteral("SignAndEncrypt"));
        trocarNonces(*p, 1);
        const std::string antigo = p->servidor.seal("MSG", emClaro("MSG", token(1), 2, "sob o token 1"), 16);
        trocarNonces(*p, 2);
        QCOMPARE(p->cliente.tokenId(), 2u);
        // The client already uses token 2, yet a chunk sealed under token 1 still opens.
        QCOMPARE(p->cliente.open("MSG", 1, antigo, 16).substr(8), std::string("sob o token 1"));
        const std::string novo = p->servidor.seal("MSG", emClaro("MSG", token(2), 3, "sob o token 2"), 16);
        QCOMPARE(p->cliente.open("MSG", 2, novo, 16).substr(8), std::string("sob o token 2"));
        trocarNonces(*p, 3);
        // After the third exchange, token 1 is two renewals back and refused; token 99 was never
        // set.
        QVERIFY_THROWS_EXCEPTION(ua::Error, p->cliente.open("MSG", 1, antigo, 16));
        QVERIFY_THROWS_EXCEPTION(ua::Error, p->cliente.open("MSG", 99, novo, 16));
    }

    void cabecalhoAssimetricoDeOutroServidorERecusado()
    {
        const auto p = par(QStringLiteral("Basic256Sha256"), QStringLiteral("Sign"));
        // A certificate with a different identity, usable both as a wrong server certificate and
        // as a wrong thumbprint.
        const std::string outro = Certificate::selfSigned(m_chaveCliente, "intruso", "urn:x", "localhost", 1).der();
        const std::string policy = p->cliente.policy().uri;
        // Accepted: the channel's policy, the expected server certificate and the client's own
        // thumbprint.
        p->cliente.checkAsymmetricHeader(policy, m_servidor.der(), m_cliente.thumbprint());
        QVERIFY_THROWS_EXCEPTION(ua::Error, p->cliente.checkAsymmetricHeader(policy, outro, m_cliente.thumbprint()));
        QVERIFY_THROWS_EXCEPTION(ua::Error, p->cliente.checkAsymmetricHeader(policy, m_servidor.der(), outro));
        // Policy None is refused on a channel set up for Basic256Sha256.
        QVERIFY_THROWS_EXCEPTION(ua::Error,
            p->cliente.checkAsymmetricHeader(ua::securityPolicyNone().uri, m_servidor.der(), m_cliente.thumbprint()));
    }

    // The password travels as OPC UA lays it out: its length with the nonce's, the password, the server's nonce.
    void senhaCifradaParaOServidor()
    {
        const std::string nonce(32, 'n');
        // Only the server's private key opens the secret.
        const std::string claro = m_chaveServidor.decrypt(ua::encryptSecret(m_servidor, "segredo", nonce));
        ua::Decoder d(claro);
        // The length counts the password and the nonce, not the length field itself.
        QCOMPARE(d.uint32(), uint32_t(7 + 32));
        QCOMPARE(std::string(d.take(7)), std::string("segredo"));
        QCOMPARE(std::string(d.take(32)), nonce);
    }

    void certificadoProprioFeitoUmaVezSoParaOUsuario()
    {
        QTemporaryDir pasta;
        const ua::CertificateStore loja(pasta.filePath(QStringLiteral("opc")).toStdString());
        const auto primeiro = loja.own();
        QVERIFY(primeiro.certificate.matchesKey(primeiro.key));
        QCOMPARE(QString::fromStdString(primeiro.certificate.applicationUri()),
            QString::fromStdString(ua::CertificateStore::applicationUri()));
        // A second call loads the certificate made by the first instead of making a new one.
        QCOMPARE(loja.own().certificate, primeiro.certificate);
        // The "User" bits describe the current user and would repeat the owner's, so they are
        // masked; what remains must show no access for group or others.
        const auto permissoes = [&](const char *caminho) {
            return QFileInfo(pasta.filePath(QString::fromLatin1(caminho))).permissions()
                & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
        };
        QCOMPARE(permissoes("opc/own/private/key.pem"), QFile::ReadOwner | QFile::WriteOwner);
        for (const char *caminho : { "opc", "opc/own", "opc/own/private" })
            QCOMPARE(permissoes(caminho), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void certificadoDoServidorVerificado_data()
    {
        QTest::addColumn<int>("dias");
        QTest::addColumn<bool>("confiavel");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("status"); // empty: accepted
        QTest::newRow("confiável") << 30 << true << "localhost"
                                   << "";
        QTest::newRow("desconhecido") << 30 << false << "localhost"
                                      << "BadCertificateUntrusted";
        QTest::newRow("vencido e confiável") << -2 << true << "localhost"
                                             << "BadCertificateTimeInvalid";
        QTest::newRow("de outro host") << 30 << true << "plc-7.planta"
                                       << "BadCertificateHostNameInvalid";
    }
    void certificadoDoServidorVerificado()
    {
        QFETCH(int, dias);
        QFETCH(bool, confiavel);
        QFETCH(QString, host);
        QFETCH(QString, status);
        // Each row gets a fresh store, so trust from one row never leaks into another.
        QTemporaryDir pasta;
        const ua::CertificateStore loja(pasta.path().toStdString());
        const Certificate certificado
            = Certificate::selfSigned(m_chaveServidor, "plc", "urn:teste:plc", "localhost", dias);
        if (confiavel)
            loja.trust(certificado);
        try {
            loja.checkServer(certificado, host.toStdString());
            QVERIFY2(status.isEmpty(), "accepted");
        } catch (const ua::Error &erro) {
            QCOMPARE(nomeDoStatus(erro.code()), status);
            // The error text names the certificate's thumbprint, so a user can find it to trust
            // it.
            QVERIFY2(std::string(erro.what()).find(certificado.thumbprintHex()) != std::string::npos, erro.what());
        }
        // A refused unknown certificate waits in rejected/ to be trusted by its thumbprint.
        QCOMPARE(loja.findRejected(certificado.thumbprintHex().substr(0, 10)).has_value(), !confiavel);
        // The certificate sits in exactly one place, trusted or rejected, so exactly one file is
        // removed.
        QCOMPARE(loja.remove(certificado.thumbprintHex()), 1);
        QVERIFY(loja.trusted().empty() && loja.rejected().empty());
    }
};

// Runs with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_UaSeguranca)
#include "tst_UaSeguranca.moc"
