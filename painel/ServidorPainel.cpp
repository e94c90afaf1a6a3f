#include "ServidorPainel.h"

#include "LeitorPlanta.h"
#include "RotasPainel.h"

#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QWebSocket>

namespace korva::painel {

namespace {

QHttpServerResponse responder(const Resposta &resposta)
{
    if (!resposta.encontrada())
        return QHttpServerResponse(QHttpServerResponse::StatusCode::NotFound);
    return QHttpServerResponse(resposta.tipo, resposta.corpo);
}

QHttpServerResponse negado()
{
    QHttpServerResponse resposta(QByteArrayLiteral("text/plain; charset=utf-8"),
        QStringLiteral("Acesso negado: abra o painel pelo endereço com o token de acesso.\n").toUtf8(),
        QHttpServerResponse::StatusCode::Unauthorized);
    resposta.addHeader(QByteArrayLiteral("WWW-Authenticate"), QByteArrayLiteral("Bearer"));
    return resposta;
}

} // namespace

ServidorPainel::ServidorPainel(LeitorPlanta &leitor, ImagemEtiqueta &imagens, AcessoPainel acesso, QObject *parent)
    : QObject(parent)
    , m_leitor(leitor)
    , m_imagens(imagens)
    , m_acesso(std::move(acesso))
{
    rotas();
    connect(&m_http, &QAbstractHttpServer::newWebSocketConnection, this, &ServidorPainel::novaConexao);
    connect(&m_leitor, &LeitorPlanta::mudou, this, [this] { m_difusor.publicar(estadoPlanta(m_leitor)); });
}

quint16 ServidorPainel::escutar(const QHostAddress &endereco, quint16 porta)
{
    return m_http.listen(endereco, porta);
}

void ServidorPainel::rotas()
{
    const auto protegido = [this](const QHttpServerRequest &pedido, auto &&resposta) {
        return m_acesso.permitido(pedido.headers()) ? resposta() : negado();
    };

    m_http.route(QStringLiteral("/"), [this, protegido](const QHttpServerRequest &pedido) {
        // The wall screen's bookmark: the token once in the address, then a cookie and the address without it.
        const QString token = pedido.query().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        if (!token.isEmpty() && m_acesso.exigido()) {
            if (!m_acesso.tokenValido(token.toUtf8()))
                return negado();
            QHttpServerResponse resposta(QHttpServerResponse::StatusCode::SeeOther);
            resposta.addHeader(QByteArrayLiteral("Location"), QByteArrayLiteral("/"));
            resposta.addHeader(QByteArrayLiteral("Set-Cookie"), m_acesso.cabecalhoCookie());
            return resposta;
        }
        return protegido(pedido, [] { return responder(recursoPagina(QStringLiteral("index.html"))); });
    });
    m_http.route(QStringLiteral("/estado"), [this, protegido](const QHttpServerRequest &pedido) {
        return protegido(pedido, [this] { return responder(estadoJson(m_leitor)); });
    });
    m_http.route(QStringLiteral("/metrics"), [this, protegido](const QHttpServerRequest &pedido) {
        return protegido(pedido, [this] { return responder(metricas(m_leitor)); });
    });
    m_http.route(QStringLiteral("/etiqueta/<arg>"), [this, protegido](qint64 linha, const QHttpServerRequest &pedido) {
        return protegido(pedido, [this, linha] { return responder(etiquetaLinha(m_imagens, m_leitor, linha)); });
    });
    // The WebSocket's path: Qt upgrades a request to it once a route has taken it without answering; the access is
    // checked on the upgraded connection (novaConexao).
    m_http.route(QStringLiteral("/ws"), [](const QHttpServerRequest &, QHttpServerResponder &&) {});
    // Each file by its own route: a path no route takes is left to the WebSocket upgrade (/ws).
    for (const QString &nome :
        { QStringLiteral("painel.css"), QStringLiteral("painel.js"), QStringLiteral("favicon.svg") }) {
        m_http.route(QLatin1Char('/') + nome, [nome, protegido](const QHttpServerRequest &pedido) {
            return protegido(pedido, [nome] { return responder(recursoPagina(nome)); });
        });
    }

    m_http.afterRequest([](QHttpServerResponse &&resposta) {
        resposta.addHeader(QByteArrayLiteral("Cache-Control"), QByteArrayLiteral("no-store"));
        resposta.addHeader(QByteArrayLiteral("X-Content-Type-Options"), QByteArrayLiteral("nosniff"));
        resposta.addHeader(QByteArrayLiteral("Referrer-Policy"), QByteArrayLiteral("no-referrer"));
        resposta.addHeader(QByteArrayLiteral("X-Frame-Options"), QByteArrayLiteral("DENY"));
        resposta.addHeader(QByteArrayLiteral("Content-Security-Policy"),
            QByteArrayLiteral("default-src 'self'; img-src 'self' data:; connect-src 'self'; frame-ancestors 'none'"));
        return std::move(resposta);
    });
}

void ServidorPainel::novaConexao()
{
    while (m_http.hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = m_http.nextPendingWebSocketConnection();
        QList<QPair<QByteArray, QByteArray>> cabecalhos;
        const QNetworkRequest pedido = socket->request();
        for (const QByteArray &nome : pedido.rawHeaderList())
            cabecalhos.append({ nome, pedido.rawHeader(nome) });
        // A page of another site may not open the channel with this one's cookie.
        const QByteArray origem = pedido.rawHeader("Origin");
        const bool mesmaOrigem
            = origem.isEmpty() || QUrl(QString::fromLatin1(origem)).authority().toLatin1() == pedido.rawHeader("Host");
        if (!mesmaOrigem || !m_acesso.permitido(cabecalhos)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("acesso negado"));
            socket.release()->deleteLater();
            continue;
        }
        m_difusor.aceitar(std::move(socket));
    }
}

} // namespace korva::painel
