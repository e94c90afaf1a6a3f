#include "PortaImpressora.h"

#include "Error.h"
#include "FilaCups.h"
#include "PortaSerial.h"
#include "StationSettings.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpSocket>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace korva::labels {

namespace {

Error falhaAbrir(const QString &porta, const QString &motivo)
{
    return Error(QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !"), motivo);
}

Error falhaEnviar(const QString &motivo)
{
    return Error(QStringLiteral("Problemas ao enviar dados para a impressora !"), motivo);
}

Error falhaFechar(const QString &motivo)
{
    return Error(QStringLiteral("Problemas ao fechar a conexão com a impressora !"), motivo);
}

QString erroSistema()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

int ajuste(const char *chave, int padrao)
{
    return positiveSetting(*stationSettings(), QStringLiteral("printers/") + QLatin1String(chave), padrao);
}

void escreverRede(const DestinoPorta &destino, const QString &porta, const QByteArray &dados)
{
    QTcpSocket socket;
    socket.connectToHost(destino.caminho, destino.portaRede);
    if (!socket.waitForConnected(limiteConexaoMs()))
        throw falhaAbrir(porta, socket.errorString());
    if (socket.write(dados) != dados.size())
        throw falhaEnviar(socket.errorString());
    const QDeadlineTimer prazo(limiteEscritaMs());
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(qMax<qint64>(1, prazo.remainingTime()))) || prazo.hasExpired())
            throw falhaEnviar(prazo.hasExpired() ? QStringLiteral("A impressora não recebeu os dados a tempo.")
                                                 : socket.errorString());
    }
    socket.disconnectFromHost();
    if (socket.state() != QAbstractSocket::UnconnectedState
        && !socket.waitForDisconnected(int(qMax<qint64>(1, prazo.remainingTime()))))
        throw falhaFechar(socket.errorString());
}

void escreverDescritor(int fd, const QByteArray &dados)
{
    const QDeadlineTimer prazo(limiteEscritaMs());
    qsizetype enviado = 0;
    while (enviado < dados.size()) {
        const ssize_t n = ::write(fd, dados.constData() + enviado, size_t(dados.size() - enviado));
        if (n > 0) {
            enviado += n;
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            throw falhaEnviar(erroSistema());
        if (prazo.hasExpired())
            throw falhaEnviar(QStringLiteral("A impressora não recebeu os dados a tempo."));
        pollfd espera { fd, POLLOUT, 0 };
        ::poll(&espera, 1, int(qMin<qint64>(prazo.remainingTime(), 200)));
    }
}

void escreverArquivo(const DestinoPorta &destino, const QString &porta, const QByteArray &dados)
{
    // A device is opened as it is: O_CREAT would turn a missing printer into a regular file that "printed".
    int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    if (destino.tipo == TipoPorta::Arquivo) {
        // A relative name would land in whatever folder the station runs in, and a link could send the label
        // over another file.
        if (!QDir::isAbsolutePath(destino.caminho))
            throw falhaAbrir(porta,
                QStringLiteral("Porta não reconhecida: uma saída em arquivo precisa de um caminho absoluto "
                               "(por exemplo /var/spool/korva/etiqueta.prn)."));
        flags |= O_CREAT | O_TRUNC | O_NOFOLLOW;
    }
    const int fd = ::open(QFile::encodeName(destino.caminho).constData(), flags, 0644);
    if (fd < 0) {
        if (errno == ELOOP && destino.tipo == TipoPorta::Arquivo)
            throw falhaAbrir(porta, destino.caminho + QStringLiteral(": é um link simbólico; recusado."));
        throw falhaAbrir(porta, destino.caminho + QStringLiteral(": ") + erroSistema());
    }
    termios modo {};
    if (::tcgetattr(fd, &modo) == 0) {
        // A serial printer gets the bytes as they are, without line-end translation.
        ::cfmakeraw(&modo);
        ::tcsetattr(fd, TCSANOW, &modo);
    }
    try {
        escreverDescritor(fd, dados);
    } catch (...) {
        ::close(fd);
        throw;
    }
    if (::close(fd) != 0)
        throw falhaFechar(erroSistema());
}

// A shared printer's queue takes the bytes as a raw job, as the share would on the printer's server.
void escreverFila(const DestinoPorta &destino, const QString &porta, const QByteArray &dados)
{
    const std::optional<FalhaFila> falha
        = EnviarTrabalhoFila(destino.caminho, dados, QStringLiteral("Spooler Document Name"));
    if (!falha)
        return;
    if (falha->etapa == FalhaFila::Abrir)
        throw falhaAbrir(porta,
            QStringLiteral("Nenhuma fila de impressão \"%1\" neste computador para a impressora compartilhada %2: "
                           "crie a fila com esse nome.")
                .arg(destino.caminho, porta));
    throw falhaEnviar(mensagemFalhaFila(*falha) + QStringLiteral(" (") + falha->motivo + QLatin1Char(')'));
}

} // namespace

int limiteConexaoMs()
{
    return ajuste("connectTimeoutMs", 5000);
}

int limiteEscritaMs()
{
    return ajuste("writeTimeoutMs", 10000);
}

DestinoPorta InterpretarPorta(const QString &porta, bool arquivoImpressao)
{
    const QString valor = porta.trimmed();
    if (valor.toUpper() == QLatin1String("GENERIC"))
        return { TipoPorta::Generic, {}, 0 };
    if (valor == QLatin1String("TSPRN") || (arquivoImpressao && valor == QLatin1String("PRN")))
        return { TipoPorta::DispositivoTexto, {}, 0 };

    static const QRegularExpression rede(QStringLiteral(
        "^(?:socket://)?(\\[[0-9A-Fa-f:.]+\\]|[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?):([0-9]{1,5})/?$"));
    const QRegularExpressionMatch endereco = rede.match(valor);
    if (endereco.hasMatch() && endereco.captured(2).toUInt() > 0 && endereco.captured(2).toUInt() < 65536) {
        QString host = endereco.captured(1);
        if (host.startsWith(QLatin1Char('[')))
            host = host.mid(1, host.size() - 2);
        return { TipoPorta::Rede, host, quint16(endereco.captured(2).toUInt()) };
    }

    QString nome = valor;
    if (nome.startsWith(QLatin1String("\\\\.\\")))
        nome = nome.mid(4);
    // Numbers of up to nine digits, as a port number fits: a longer name is a file name, never /dev/lp-1.
    static const QRegularExpression windows(
        QStringLiteral("^(COM[1-9][0-9]{0,8}|LPT([1-9][0-9]{0,8})|PRN):?$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch nomeWindows = windows.match(nome);
    if (nomeWindows.hasMatch()) {
        nome = nomeWindows.captured(1);
        QString dispositivo = peripherals::dispositivoDaPorta(nome);
        // Without an alias a parallel port is the system's line printer device.
        if (dispositivo.compare(nome, Qt::CaseInsensitive) == 0) {
            const int lpt = nomeWindows.captured(2).isEmpty() ? 1 : nomeWindows.captured(2).toInt();
            dispositivo = QStringLiteral("/dev/lp%1").arg(lpt - 1);
        }
        return { TipoPorta::Dispositivo, dispositivo, 0 };
    }
    if (nome.startsWith(QLatin1String("/dev/")))
        return { TipoPorta::Dispositivo, peripherals::dispositivoDaPorta(nome), 0 };
    static const QRegularExpression compartilhada(QStringLiteral("^\\\\\\\\[^\\\\/]+\\\\([^\\\\/]+)\\\\?$"));
    const QRegularExpressionMatch impressoraRede = compartilhada.match(nome);
    if (impressoraRede.hasMatch())
        return { TipoPorta::Fila, impressoraRede.captured(1), 0 };
    return { TipoPorta::Arquivo, nome, 0 };
}

void EscreverPorta(const DestinoPorta &destino, const QString &porta, const QByteArray &dados)
{
    switch (destino.tipo) {
    case TipoPorta::Rede:
        escreverRede(destino, porta, dados);
        return;
    case TipoPorta::Fila:
        escreverFila(destino, porta, dados);
        return;
    case TipoPorta::Dispositivo:
    case TipoPorta::Arquivo:
        if (destino.caminho.isEmpty())
            throw falhaAbrir(porta, QStringLiteral("Porta da impressora não informada."));
        escreverArquivo(destino, porta, dados);
        return;
    case TipoPorta::Generic:
    case TipoPorta::DispositivoTexto:
        break;
    }
    throw falhaAbrir(porta, QStringLiteral("Destino sem escrita direta."));
}

} // namespace korva::labels
