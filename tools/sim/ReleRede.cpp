#include "ReleRede.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace korva::sim {

// One direction of a connection: what was read from one side and is not yet written to the other, each chunk with
// the moment it may go.
struct Sentido
{
    QTcpSocket *de = nullptr;
    QTcpSocket *para = nullptr;
    QList<std::pair<qint64, QByteArray>> fila;
    // The sender closed: the other side is closed once what it sent has gone.
    bool fechado = false;
};

struct ReleRede::Par
{
    Sentido ida;
    Sentido volta;
    bool alvoConectado = false;
    int tentativas = 0;
    QTimer *relogio = nullptr;
};

namespace {

QElapsedTimer &agora()
{
    static QElapsedTimer relogio = [] {
        QElapsedTimer r;
        r.start();
        return r;
    }();
    return relogio;
}

} // namespace

ReleRede::ReleRede(QString alvoHost, quint16 alvoPorta, QObject *parent)
    : QObject(parent)
    , m_alvoHost(std::move(alvoHost))
    , m_alvoPorta(alvoPorta)
    , m_servidor(new QTcpServer(this))
{
    connect(m_servidor, &QTcpServer::newConnection, this, &ReleRede::aceitar);
}

ReleRede::~ReleRede()
{
    while (!m_pares.isEmpty())
        encerrar(m_pares.first().get());
}

bool ReleRede::ouvir(quint16 porta, const QHostAddress &endereco)
{
    m_endereco = endereco;
    if (!m_servidor->listen(endereco, porta)) {
        m_erro = m_servidor->errorString();
        return false;
    }
    m_porta = m_servidor->serverPort();
    return true;
}

QString ReleRede::comando(const QString &linha)
{
    const QStringList campos = linha.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString nome = campos.value(0);
    if (nome == QLatin1String("normal") && campos.size() == 1)
        normal();
    else if (nome == QLatin1String("silencio") && campos.size() == 1)
        silencio();
    else if (nome == QLatin1String("corta") && campos.size() == 1)
        corta();
    else if (nome == QLatin1String("lento")) {
        bool ok = false;
        const int ms = campos.value(1).toInt(&ok);
        if (campos.size() != 2 || !ok || ms < 0)
            return QStringLiteral("lento takes a delay in milliseconds: lento <ms>");
        lento(ms);
    } else
        return QStringLiteral("unknown command \"%1\" (normal, silencio, lento <ms>, corta)").arg(linha.trimmed());
    return {};
}

void ReleRede::normal()
{
    const bool cortado = m_modo == Cortado;
    m_modo = Normal;
    m_atraso = 0;
    if (cortado && !m_sonda && !m_servidor->isListening() && !m_servidor->listen(m_endereco, m_porta))
        m_erro = m_servidor->errorString();
    // Held connections reach the target now, held bytes go on.
    const auto pares = m_pares;
    for (const auto &par : pares) {
        if (!par->ida.para)
            conectarAlvo(par.get());
        else
            escoar(par.get());
    }
    while (m_servidor->hasPendingConnections())
        aceitar();
}

void ReleRede::silencio()
{
    m_modo = Silencio;
}

void ReleRede::lento(int milissegundos)
{
    if (m_modo == Silencio || m_modo == Cortado)
        normal();
    m_modo = Lento;
    m_atraso = milissegundos;
}

void ReleRede::corta()
{
    m_modo = Cortado;
    m_servidor->close();
    while (!m_pares.isEmpty()) {
        Par *par = m_pares.first().get();
        par->ida.de->abort();
        if (par->ida.para)
            par->ida.para->abort();
        encerrar(par);
    }
}

qint64 ReleRede::retidos() const
{
    qint64 bytes = 0;
    for (const auto &par : m_pares)
        for (const Sentido *sentido : { &par->ida, &par->volta }) {
            if (sentido->de)
                bytes += sentido->de->bytesAvailable();
            for (const auto &pedaco : sentido->fila)
                bytes += pedaco.second.size();
        }
    return bytes;
}

void ReleRede::aceitar()
{
    // Silent, a new connection waits in the kernel's queue as its packets would on a dead network.
    if (m_modo == Silencio)
        return;
    while (QTcpSocket *cliente = m_servidor->nextPendingConnection()) {
        auto par = std::make_shared<Par>();
        par->ida.de = cliente;
        par->volta.para = cliente;
        par->relogio = new QTimer(this);
        par->relogio->setSingleShot(true);
        Par *p = par.get();
        connect(par->relogio, &QTimer::timeout, this, [this, p] { escoar(p); });
        connect(cliente, &QTcpSocket::readyRead, this, [this, p] { escoar(p); });
        connect(cliente, &QTcpSocket::disconnected, this, [this, p] {
            p->ida.fechado = true;
            escoar(p);
        });
        // A connection held while silent may have been closed by its peer before it was taken.
        par->ida.fechado = cliente->state() != QAbstractSocket::ConnectedState;
        m_pares.append(par);
        if (m_modo != Cortado)
            conectarAlvo(p);
    }
}

void ReleRede::conectarAlvo(Par *par)
{
    auto *alvo = new QTcpSocket(this);
    par->ida.para = alvo;
    par->volta.de = alvo;
    connect(alvo, &QTcpSocket::connected, this, [this, par] {
        par->alvoConectado = true;
        m_alvoAlcancado = true;
        escoar(par);
    });
    connect(alvo, &QTcpSocket::readyRead, this, [this, par] { escoar(par); });
    connect(alvo, &QTcpSocket::disconnected, this, [this, par] {
        par->volta.fechado = true;
        escoar(par);
    });
    connect(alvo, &QTcpSocket::errorOccurred, this, [this, par, alvo] {
        if (par->alvoConectado)
            return;
        // A target that is not listening yet (started after its relay) is tried again for a few seconds, the peer's
        // bytes held meanwhile; one that was reached before and refuses now is gone: the peer sees its connection
        // closed at once, as near as a relay comes to the target's own refusal.
        if (!m_alvoAlcancado && ++par->tentativas < 20 && m_modo != Cortado) {
            QTimer::singleShot(250, alvo, [this, alvo] { alvo->connectToHost(m_alvoHost, m_alvoPorta); });
            return;
        }
        par->ida.de->disconnectFromHost();
        encerrar(par);
        if (m_alvoAlcancado)
            alvoAusente();
    });
    alvo->connectToHost(m_alvoHost, m_alvoPorta);
}

void ReleRede::alvoAusente()
{
    // A relay that accepted and then closed would tell a client something else than a refusal (a client with a list
    // of servers goes to the next one only on a refusal): the port refuses too until the target answers again.
    if (m_modo == Cortado || m_sonda)
        return;
    m_servidor->close();
    m_sonda = new QTcpSocket(this);
    connect(m_sonda, &QTcpSocket::connected, this, [this] {
        m_sonda->abort();
        m_sonda->deleteLater();
        m_sonda = nullptr;
        if (m_modo != Cortado && !m_servidor->isListening() && !m_servidor->listen(m_endereco, m_porta))
            m_erro = m_servidor->errorString();
    });
    connect(m_sonda, &QTcpSocket::errorOccurred, this,
        [this] { QTimer::singleShot(250, m_sonda, [this] { m_sonda->connectToHost(m_alvoHost, m_alvoPorta); }); });
    m_sonda->connectToHost(m_alvoHost, m_alvoPorta);
}

void ReleRede::escoar(Par *par)
{
    if (m_modo == Silencio || m_modo == Cortado)
        return;
    const qint64 instante = agora().elapsed();
    qint64 proxima = -1;
    for (Sentido *sentido : { &par->ida, &par->volta }) {
        if (!sentido->de)
            continue;
        if (const QByteArray lidos = sentido->de->readAll(); !lidos.isEmpty())
            sentido->fila.append({ instante + m_atraso, lidos });
        if (sentido == &par->ida && !par->alvoConectado)
            continue;
        while (!sentido->fila.isEmpty() && sentido->fila.first().first <= instante)
            sentido->para->write(sentido->fila.takeFirst().second);
        if (!sentido->fila.isEmpty()) {
            const qint64 falta = sentido->fila.first().first - instante;
            proxima = proxima < 0 ? falta : std::min(proxima, falta);
        }
    }
    if (proxima >= 0 && (!par->relogio->isActive() || par->relogio->remainingTime() > proxima))
        par->relogio->start(int(proxima));
    // A side closed: the other is closed once what the closing side sent has been written.
    for (Sentido *sentido : { &par->ida, &par->volta }) {
        if (sentido->fechado && sentido->fila.isEmpty() && (sentido != &par->ida || par->alvoConectado)) {
            QTcpSocket *outro = sentido->para;
            encerrar(par, outro);
            if (outro) {
                // Deleted once what is still in its buffer has gone out.
                connect(outro, &QTcpSocket::disconnected, outro, &QObject::deleteLater);
                outro->disconnectFromHost();
                if (outro->state() == QAbstractSocket::UnconnectedState)
                    outro->deleteLater();
            }
            return;
        }
    }
}

void ReleRede::encerrar(Par *par, QTcpSocket *poupado)
{
    for (QObject *objeto : { static_cast<QObject *>(par->ida.de), static_cast<QObject *>(par->ida.para),
             static_cast<QObject *>(par->relogio) }) {
        if (!objeto)
            continue;
        disconnect(objeto, nullptr, this, nullptr);
        if (objeto != poupado)
            objeto->deleteLater();
    }
    m_pares.removeIf([par](const std::shared_ptr<Par> &p) { return p.get() == par; });
}

} // namespace korva::sim
