// The page's web service over loopback sockets on a real SQLite demo plant: what each route answers with and
// without the access token, the headers every answer carries, and the WebSocket: refused without the token or from
// another site's page, else the plant at once and each recorded box as it commits.

#include "Aliases.h"
#include "ConfigPainel.h"
#include "Connection.h"
#include "Error.h"
#include "ImagemEtiqueta.h"
#include "LeitorPlanta.h"
#include "ServidorPainel.h"
#include "TestPlant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QTest>
#include <QWebSocket>

using namespace korva;
using namespace korva::painel;

namespace {

// Name under which initTestCase adopts the read-only connection and builds the reader on it;
// cleanupTestCase releases it before closing the connection named "painel-servidor".
const QString alias = QStringLiteral("PainelServidor");
// Token given to AcessoPainel. The tests send it as a bearer header or a korva_painel cookie, and
// rotas checks that no answer's body ever contains it.
const QByteArray token = QByteArrayLiteral("token-do-teste_1");

// Picture source that composes nothing. It counts each call in `pedidas`, so
// etiquetaUmaVezPorCaixa can see how often the server asked for a box's picture.
class ImagemFixa final : public ImagemEtiqueta
{
public:
    QByteArray png(qint64 linha, const RegistroProducao &caixa) override
    {
        ++pedidas;
        return linha == 1 ? "\x89PNG " + caixa.numeroCaixa.toUtf8() : QByteArray();
    }
    int pedidas = 0;
};

int caixasDaLinha1(const QByteArray &estado)
{
    for (const QJsonValue &linha : QJsonDocument::fromJson(estado).object().value(QStringLiteral("linhas")).toArray())
        if (linha[QStringLiteral("id")].toInteger() == 1)
            return linha[QStringLiteral("caixasHoje")].toInt();
    return -1;
}

} // namespace

// One plant, reader and server are shared by every test function. Boxes recorded by one test stay
// for the later ones, so counts are compared against a value read first, never against a fixed
// number.
class TestServidorPainel : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> m_planta;
    // The server is built from *m_leitor and m_imagens. cleanupTestCase resets the server first,
    // then the reader it was built from.
    std::unique_ptr<LeitorPlanta> m_leitor;
    ImagemFixa m_imagens;
    std::unique_ptr<ServidorPainel> m_servidor;
    // Port 0 is passed to escutar so the system picks a free one; this holds what it returned, and
    // 0 fails initTestCase.
    quint16 m_porta = 0;
    QNetworkAccessManager m_rede;

    QUrl url(const QString &caminho) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_porta).arg(caminho));
    }

    // `credencial` picks the header: "bearer", "cookie", "errado" (the bearer token with an "x"
    // appended) or anything else for none. The caller owns the reply. After 5 s without
    // `finished`, the reply comes back unfinished, with status 0.
    QNetworkReply *pedir(const QString &caminho, const QString &credencial)
    {
        QNetworkRequest pedido(url(caminho));
        // Redirects are not followed, so enderecoComToken sees the 303 and its Set-Cookie itself.
        pedido.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        if (credencial == QLatin1String("bearer"))
            pedido.setRawHeader("Authorization", "Bearer " + token);
        else if (credencial == QLatin1String("cookie"))
            pedido.setRawHeader("Cookie", "outro=1; korva_painel=" + token);
        else if (credencial == QLatin1String("errado"))
            pedido.setRawHeader("Authorization", "Bearer " + token + "x");
        QNetworkReply *resposta = m_rede.get(pedido);
        QSignalSpy fim(resposta, &QNetworkReply::finished);
        fim.wait(5000);
        return resposta;
    }

private slots:
    // SQLite sends no notices, so the reader polls every 50 ms. It is started before the server
    // listens, and the port comes from the system.
    void initTestCase()
    {
        m_planta = test::createPlant(db::Engine::Sqlite, true);
        db::Aliases::adopt(alias, db::openPlantReadOnly(m_planta->config, QStringLiteral("painel-servidor")));
        LeitorPlanta::Ajustes ajustes;
        ajustes.consultaMs = 50;
        m_leitor = std::make_unique<LeitorPlanta>(alias, ajustes);
        m_servidor = std::make_unique<ServidorPainel>(*m_leitor, m_imagens, AcessoPainel(token));
        m_leitor->iniciar();
        m_porta = m_servidor->escutar(QHostAddress::LocalHost, 0);
        QVERIFY(m_porta != 0);
    }

    void cleanupTestCase()
    {
        m_servidor.reset();
        m_leitor.reset();
        db::Aliases::release(alias);
        db::closePlant(QStringLiteral("painel-servidor"));
    }

    // Each guarded route answers 401 without the token or with a wrong one, static files answer
    // 200 with either credential, and paths outside the page's own files answer 404.
    void rotas_data()
    {
        QTest::addColumn<QString>("caminho");
        QTest::addColumn<QString>("credencial");
        QTest::addColumn<int>("situacao");
        QTest::addColumn<QByteArray>("tipo");
        QTest::newRow("page without token") << "/"
                                            << "" << 401 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("page, wrong token") << "/"
                                           << "errado" << 401 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("page, bearer") << "/"
                                      << "bearer" << 200 << QByteArray("text/html; charset=utf-8");
        QTest::newRow("script, cookie") << "/painel.js"
                                        << "cookie" << 200 << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("style, cookie") << "/painel.css"
                                       << "cookie" << 200 << QByteArray("text/css; charset=utf-8");
        QTest::newRow("script without token") << "/painel.js"
                                              << "" << 401 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("state") << "/estado"
                               << "bearer" << 200 << QByteArray("application/json");
        QTest::newRow("metrics") << "/metrics"
                                 << "bearer" << 200 << QByteArray("text/plain; version=0.0.4; charset=utf-8");
        QTest::newRow("metrics without token") << "/metrics"
                                               << "" << 401 << QByteArray("text/plain; charset=utf-8");
        QTest::newRow("label picture") << "/etiqueta/1"
                                       << "bearer" << 200 << QByteArray("image/png");
        QTest::newRow("no picture") << "/etiqueta/2"
                                    << "bearer" << 404 << QByteArray();
        QTest::newRow("not a file of the page") << "/index.html.bak"
                                                << "bearer" << 404 << QByteArray();
        // A traversal path must not reach the file system.
        QTest::newRow("a path out of the page") << "/../../etc/passwd"
                                                << "bearer" << 404 << QByteArray();
        // A path spelled as a Qt resource must not reach the page's resources directly.
        QTest::newRow("a resource path") << "/:/painel/index.html"
                                         << "bearer" << 404 << QByteArray();
    }
    // Every answer, 401 and 404 included, must carry no-store, nosniff and a policy starting with
    // default-src 'self'. Content-Type is checked only when the row gives one, and the body must
    // never echo the token.
    void rotas()
    {
        QFETCH(QString, caminho);
        QFETCH(QString, credencial);
        QFETCH(int, situacao);
        QFETCH(QByteArray, tipo);
        std::unique_ptr<QNetworkReply> resposta(pedir(caminho, credencial));
        QCOMPARE(resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), situacao);
        if (!tipo.isEmpty())
            QCOMPARE(resposta->rawHeader("Content-Type"), tipo);
        QCOMPARE(resposta->rawHeader("Cache-Control"), QByteArray("no-store"));
        QCOMPARE(resposta->rawHeader("X-Content-Type-Options"), QByteArray("nosniff"));
        QVERIFY(resposta->rawHeader("Content-Security-Policy").startsWith("default-src 'self'"));
        QVERIFY(!resposta->readAll().contains(token));
    }

    // Settings: this machine only by default; an address that is not one, or a token a cookie cannot carry, stops
    // the service rather than serving somewhere else.
    void ajustes_data()
    {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QByteArray>("tokenAmbiente");
        QTest::addColumn<QString>("endereco"); // empty: refused
        QTest::addColumn<int>("porta");
        // With no settings and no token in the environment: loopback on 8080, token empty.
        QTest::newRow("defaults") << "" << QByteArray() << "127.0.0.1" << 8080;
        QTest::newRow("plant network") << "[painel]\naddress=0.0.0.0\nport=9090\n"
                                       << QByteArray("abc") << "0.0.0.0" << 9090;
        QTest::newRow("a host name") << "[painel]\naddress=painel.local\n" << QByteArray() << "" << 0;
        // 70000 is above 65535, the largest TCP port.
        QTest::newRow("port out of range") << "[painel]\nport=70000\n" << QByteArray() << "" << 0;
        QTest::newRow("token with a semicolon") << "" << QByteArray("a;b") << "" << 0;
    }
    // The ini text goes to a temporary file and the token to KORVA_PAINEL_TOKEN before
    // fromSettings reads both. A config that is returned must match the row, and a thrown Error
    // passes only for rows whose address is empty.
    void ajustes()
    {
        QFETCH(QString, ini);
        QFETCH(QByteArray, tokenAmbiente);
        QFETCH(QString, endereco);
        QFETCH(int, porta);
        QTemporaryFile arquivo;
        QVERIFY(arquivo.open());
        arquivo.write(ini.toUtf8());
        arquivo.close();
        qputenv("KORVA_PAINEL_TOKEN", tokenAmbiente);
        QSettings settings(arquivo.fileName(), QSettings::IniFormat);
        try {
            const ConfigPainel config = ConfigPainel::fromSettings(settings);
            QVERIFY2(!endereco.isEmpty(), "accepted");
            QCOMPARE(config.endereco.toString(), endereco);
            QCOMPARE(int(config.porta), porta);
            QCOMPARE(config.token, tokenAmbiente);
        } catch (const Error &) {
            QVERIFY2(endereco.isEmpty(), "refused");
        }
        qunsetenv("KORVA_PAINEL_TOKEN");
    }

    // A picture is made once for a box, however many pages ask for it.
    void etiquetaUmaVezPorCaixa()
    {
        const int antes = m_imagens.pedidas;
        for (int pagina = 0; pagina < 3; ++pagina) {
            std::unique_ptr<QNetworkReply> resposta(pedir(QStringLiteral("/etiqueta/1"), QStringLiteral("bearer")));
            QCOMPARE(
                resposta->readAll(), "\x89PNG " + m_leitor->producao().estado(1)->ultimas.first().numeroCaixa.toUtf8());
        }
        // At most one call: none if an earlier request already made the picture of this box.
        QVERIFY(m_imagens.pedidas - antes <= 1);
    }

    // The wall screen's bookmark: the right token once in the address sets an HttpOnly cookie and sends the browser
    // to the address without it; a wrong one sets nothing.
    void enderecoComToken()
    {
        // No credential header: the token comes only in the query string.
        std::unique_ptr<QNetworkReply> certo(pedir(QStringLiteral("/?token=") + QString::fromLatin1(token), {}));
        QCOMPARE(certo->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);
        QCOMPARE(certo->rawHeader("Location"), QByteArray("/"));
        // HttpOnly keeps page scripts from reading the token, and SameSite=Strict keeps other
        // sites' requests from sending it.
        QCOMPARE(certo->rawHeader("Set-Cookie"), "korva_painel=" + token + "; Path=/; HttpOnly; SameSite=Strict");
        std::unique_ptr<QNetworkReply> errado(pedir(QStringLiteral("/?token=outro"), {}));
        QCOMPARE(errado->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        QVERIFY(errado->rawHeader("Set-Cookie").isEmpty());
    }

    // "self" stands for the server's own loopback origin with its port, which webSocket fills in.
    // An empty origin sends no Origin header at all.
    void webSocket_data()
    {
        QTest::addColumn<QByteArray>("cookie");
        QTest::addColumn<QByteArray>("origem");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("the page") << QByteArray("korva_painel=" + token) << QByteArray("self") << true;
        QTest::newRow("no origin (a script)") << QByteArray("korva_painel=" + token) << QByteArray() << true;
        QTest::newRow("no token") << QByteArray() << QByteArray("self") << false;
        QTest::newRow("wrong token") << QByteArray("korva_painel=x") << QByteArray("self") << false;
        QTest::newRow("another site") << QByteArray("korva_painel=" + token) << QByteArray("http://evil.example")
                                      << false;
    }
    void webSocket()
    {
        QFETCH(QByteArray, cookie);
        QFETCH(QByteArray, origem);
        QFETCH(bool, aceito);
        QWebSocket cliente;
        QSignalSpy mensagens(&cliente, &QWebSocket::textMessageReceived);
        QSignalSpy fechado(&cliente, &QWebSocket::disconnected);
        // The Cookie header is the only credential tried here; no bearer header is sent.
        QNetworkRequest pedido(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(m_porta)));
        if (!cookie.isEmpty())
            pedido.setRawHeader("Cookie", cookie);
        if (origem == "self")
            pedido.setRawHeader("Origin", "http://127.0.0.1:" + QByteArray::number(m_porta));
        else if (!origem.isEmpty())
            pedido.setRawHeader("Origin", origem);
        cliente.open(pedido);
        if (!aceito) {
            // A refused client must be disconnected within 5 s without receiving a single message.
            QVERIFY(fechado.wait(5000));
            QCOMPARE(mensagens.count(), 0);
            return;
        }
        // The plant at once, then the recorded box as soon as it is committed.
        QTRY_COMPARE_WITH_TIMEOUT(mensagens.count(), 1, 5000);
        const int antes = caixasDaLinha1(mensagens.first().first().toString().toUtf8());
        QVERIFY(antes >= 0);
        QSqlQuery q(m_planta->db);
        // Ids rise as a sequence gives them (a lower id committed late waits for the review: tst_leitorplanta).
        static qint64 id = 800000;
        // Static across rows: each accepted row inserts a new id (800001, then 800002), so rows
        // never collide.
        ++id;
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa,"
                                       " id_linha_producao, peso) VALUES (%1, 'W%1', 1, 9.5)")
                            .arg(id)),
            qPrintable(q.lastError().text()));
        // Each statement commits on its own. The production row points at the entry row by the
        // same id, as gravarCaixa does in tst_leitorplanta.
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica,"
                                       " id_linha_producao, id_lote_entrada, mensagem_erro, data_criacao)"
                                       " VALUES (%1, 1, %1, 'Gerado Lote Entrada', sysdate())")
                            .arg(id)),
            qPrintable(q.lastError().text()));
        QTRY_VERIFY_WITH_TIMEOUT(caixasDaLinha1(mensagens.last().first().toString().toUtf8()) == antes + 1, 5000);
        cliente.close();
    }
};

QTEST_GUILESS_MAIN(TestServidorPainel)
#include "tst_servidorpainel.moc"
