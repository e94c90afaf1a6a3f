#include "EsteiraSimulada.h"

#include "SaidaDispositivo.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace korva::sim {

EsteiraSimulada::EsteiraSimulada(PerfilEsteira perfil, Opcoes opcoes, QObject *parent)
    : QObject(parent)
    , m_perfil(std::move(perfil))
    , m_opcoes(std::move(opcoes))
    , m_reconexao(new QTimer(this))
    , m_ritmo(new QTimer(this))
{
    m_reconexao->setSingleShot(true);
    connect(m_reconexao, &QTimer::timeout, this, [this] {
        m_ausente = false;
        if (m_perfil.servidor)
            escutar();
        else if (m_conexoes.isEmpty())
            conectar();
    });
    connect(m_ritmo, &QTimer::timeout, this, [this] {
        if (m_sequencia.isEmpty() && m_falhaCada == 0)
            return;
        const int numero = ++m_enviadosNaSequencia;
        if (m_falhaCada > 0 && numero % m_falhaCada == 0)
            enviar(m_perfil.falha(1).toLatin1());
        else if (!m_sequencia.isEmpty())
            enviar(m_sequencia.at((numero - 1) % m_sequencia.size()).toLatin1());
    });
}

bool EsteiraSimulada::iniciar()
{
    if (!m_perfil.servidor) {
        conectar();
        return true;
    }
    m_servidor = new QTcpServer(this);
    connect(m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_servidor->nextPendingConnection())
            adotar(socket);
    });
    if (!m_servidor->listen(QHostAddress(m_opcoes.host), m_opcoes.porta)) {
        std::fprintf(stderr, "cannot listen: %s\n", qPrintable(m_servidor->errorString()));
        return false;
    }
    // A restart listens on the same port again.
    m_opcoes.porta = m_servidor->serverPort();
    return true;
}

quint16 EsteiraSimulada::porta() const
{
    return m_opcoes.porta;
}

void EsteiraSimulada::escutar()
{
    if (!m_servidor->isListening() && !m_servidor->listen(QHostAddress(m_opcoes.host), m_opcoes.porta))
        std::fprintf(stderr, "cannot listen again: %s\n", qPrintable(m_servidor->errorString()));
}

void EsteiraSimulada::conectar()
{
    auto *socket = new QTcpSocket(this);
    connect(socket, &QTcpSocket::connected, this, [this, socket] { adotar(socket); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
        if (m_numeros.contains(socket))
            return; // an adopted connection reports its end through disconnected
        socket->deleteLater();
        if (!m_ausente && m_conexoes.isEmpty() && !m_reconexao->isActive())
            m_reconexao->start(m_opcoes.reconexao);
    });
    socket->connectToHost(m_opcoes.host, m_opcoes.porta);
}

void EsteiraSimulada::adotar(QTcpSocket *socket)
{
    const int numero = m_proximoNumero++;
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_conexoes.append(socket);
    m_numeros.insert(socket, numero);
    imprimir(QStringLiteral("CONECTADO %1").arg(numero));
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, numero] {
        const QByteArray dados = socket->readAll();
        imprimir(QStringLiteral("RESPOSTA %1 %2 %3")
                     .arg(numero)
                     .arg(QString::fromLatin1(dados.toHex()), QString::fromLatin1(dados)));
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, numero] {
        if (!m_numeros.remove(socket))
            return;
        m_conexoes.removeOne(socket);
        socket->deleteLater();
        imprimir(QStringLiteral("DESCONECTADO %1").arg(numero));
        if (!m_perfil.servidor && !m_ausente && m_conexoes.isEmpty() && !m_reconexao->isActive())
            m_reconexao->start(m_opcoes.reconexao);
    });
}

void EsteiraSimulada::derrubar()
{
    // Copied: an aborted socket leaves the list through its disconnected handler.
    const QList<QTcpSocket *> conexoes = m_conexoes;
    for (QTcpSocket *socket : conexoes)
        socket->abort();
}

bool EsteiraSimulada::comando(const QString &linha)
{
    const QString limpa = linha.trimmed();
    const qsizetype espaco = limpa.indexOf(QLatin1Char(' '));
    const QString nome = limpa.left(espaco < 0 ? limpa.size() : espaco);
    const QString resto = espaco < 0 ? QString() : limpa.mid(espaco + 1);
    const QStringList campos = resto.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool numero = true;

    if (nome == QLatin1String("caixa")) {
        const QString texto = m_perfil.caixa(campos);
        if (texto.isEmpty())
            return false;
        enviar(texto.toLatin1());
    } else if (nome == QLatin1String("falha")) {
        const int n = campos.isEmpty() ? 1 : campos.first().toInt(&numero);
        if (!numero)
            return false;
        enviar(m_perfil.falha(n).toLatin1());
    } else if (nome == QLatin1String("texto")) {
        // The raw text as written after the command, escapes and all (leading blanks kept).
        enviar(textoEscapado(linha.mid(linha.indexOf(QLatin1String("texto")) + 6)));
    } else if (nome == QLatin1String("juntar")) {
        m_juntar = campos.isEmpty() ? 2 : campos.first().toInt(&numero);
        return numero && m_juntar > 0;
    } else if (nome == QLatin1String("dividir")) {
        m_dividir = true;
    } else if (nome == QLatin1String("taxa")) {
        const double porMinuto = campos.value(0).toDouble(&numero);
        if (!numero)
            return false;
        definirTaxa(porMinuto);
    } else if (nome == QLatin1String("desconectar")) {
        derrubar();
    } else if (nome == QLatin1String("reiniciar")) {
        const int ausencia = campos.value(0, QStringLiteral("1000")).toInt(&numero);
        if (!numero)
            return false;
        m_ausente = true;
        m_reconexao->stop();
        if (m_servidor)
            m_servidor->close();
        derrubar();
        imprimir(QStringLiteral("REINICIANDO"));
        m_reconexao->start(ausencia);
    } else if (nome == QLatin1String("nova-conexao") && !m_perfil.servidor) {
        conectar();
    } else if (nome == QLatin1String("sair")) {
        QCoreApplication::quit();
    } else {
        return false;
    }
    return true;
}

void EsteiraSimulada::definirSequencia(const QStringList &textos, int falhaCada)
{
    m_sequencia = textos;
    m_falhaCada = falhaCada;
}

void EsteiraSimulada::definirTaxa(double porMinuto)
{
    if (porMinuto <= 0) {
        m_ritmo->stop();
        return;
    }
    m_ritmo->start(std::max(1, int(60000 / porMinuto)));
}

void EsteiraSimulada::enviar(const QByteArray &corpo)
{
    const QByteArray dados = corpo + m_opcoes.fim;
    if (m_juntar > 0) {
        m_juntos += dados;
        if (--m_juntar == 0)
            escrever(std::exchange(m_juntos, {}));
        return;
    }
    if (std::exchange(m_dividir, false) && dados.size() > 1) {
        const qsizetype meio = dados.size() / 2;
        escrever(dados.left(meio));
        QTimer::singleShot(m_opcoes.pausaDivisao, this, [this, resto = dados.mid(meio)] { escrever(resto); });
        return;
    }
    escrever(dados);
}

void EsteiraSimulada::escrever(const QByteArray &dados)
{
    if (m_conexoes.isEmpty()) {
        imprimir(QStringLiteral("NAO ENVIADO ") + QString::fromLatin1(dados.toHex()));
        return;
    }
    // A server sends to every station connected; a client on its newest connection.
    const QList<QTcpSocket *> destinos = m_perfil.servidor ? m_conexoes : QList<QTcpSocket *> { m_conexoes.last() };
    for (QTcpSocket *socket : destinos) {
        socket->write(dados);
        socket->flush();
    }
}

void EsteiraSimulada::imprimir(const QString &linha)
{
    if (m_opcoes.saida) {
        m_opcoes.saida(linha);
        return;
    }
    std::printf("%s\n", linha.toLocal8Bit().constData());
    std::fflush(stdout);
}

QString pesoEmCampo(double quilos, int largura)
{
    for (int decimais = 2; decimais >= 0; --decimais) {
        const QString texto = QString::number(quilos, 'f', decimais);
        if (texto.size() <= largura)
            return texto.rightJustified(largura, QLatin1Char('0'));
    }
    return {};
}

int executarEsteira(int argc, char *argv[], const PerfilEsteira &perfil)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Simulated %1 conveyor. Commands on standard input: caixa %2, "
                       "falha [n], texto <raw>, juntar [n], dividir, taxa <per minute>, "
                       "desconectar, reiniciar <ms>%3, sair.")
            .arg(perfil.nome, perfil.camposCaixa, perfil.servidor ? QString() : QStringLiteral(", nova-conexao")));
    parser.addHelpOption();
    const QCommandLineOption host(QStringLiteral("host"),
        perfil.servidor ? QStringLiteral("Address to listen on.") : QStringLiteral("The station's address."),
        QStringLiteral("address"), QStringLiteral("127.0.0.1"));
    const QCommandLineOption porta(QStringLiteral("porta"),
        perfil.servidor ? QStringLiteral("Port to listen on (0: any free one).")
                        : QStringLiteral("The station's port (required)."),
        QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption fim(QStringLiteral("fim"), QStringLiteral("Text after each text (escapes \\r \\n \\xNN)."),
        QStringLiteral("text"), QStringLiteral("\\r\\n"));
    const QCommandLineOption reconexao(QStringLiteral("reconexao"),
        QStringLiteral("Milliseconds before connecting again."), QStringLiteral("ms"), QStringLiteral("1000"));
    const QCommandLineOption pausaDivisao(QStringLiteral("pausa-divisao"),
        QStringLiteral("Milliseconds between the halves of a split text."), QStringLiteral("ms"), QStringLiteral("50"));
    const QCommandLineOption texto(QStringLiteral("texto"),
        QStringLiteral("A text sent at the rate, in turn with the others given (repeatable)."), QStringLiteral("text"));
    const QCommandLineOption taxa(QStringLiteral("taxa"), QStringLiteral("Texts a minute (0: only on command)."),
        QStringLiteral("n"), QStringLiteral("0"));
    const QCommandLineOption falhaCada(QStringLiteral("falha-cada"),
        QStringLiteral("Every n-th text at the rate is the failure marker."), QStringLiteral("n"), QStringLiteral("0"));
    parser.addOptions({ host, porta, fim, reconexao, pausaDivisao, texto, taxa, falhaCada });
    parser.process(app);

    EsteiraSimulada::Opcoes opcoes;
    opcoes.host = parser.value(host);
    opcoes.porta = quint16(parser.value(porta).toUInt());
    opcoes.fim = textoEscapado(parser.value(fim));
    opcoes.reconexao = parser.value(reconexao).toInt();
    opcoes.pausaDivisao = parser.value(pausaDivisao).toInt();
    if (!perfil.servidor && opcoes.porta == 0) {
        std::fprintf(stderr, "give --porta: the station's port\n");
        return 2;
    }

    EsteiraSimulada esteira(perfil, opcoes);
    if (!esteira.iniciar())
        return 1;
    QStringList textos;
    for (const QString &valor : parser.values(texto))
        textos << QString::fromLatin1(textoEscapado(valor));
    esteira.definirSequencia(textos, parser.value(falhaCada).toInt());
    esteira.definirTaxa(parser.value(taxa).toDouble());
    if (perfil.servidor)
        std::printf("PRONTO %u\n", unsigned(esteira.porta()));
    else
        std::printf("PRONTO\n");
    std::fflush(stdout);

    EntradaComandos comandos;
    QObject::connect(&comandos, &EntradaComandos::linha, &esteira, [&esteira](const QString &linha) {
        if (!linha.trimmed().isEmpty() && !esteira.comando(linha))
            std::printf("COMANDO INVALIDO %s\n", linha.toLocal8Bit().constData());
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace korva::sim
