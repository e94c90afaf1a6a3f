#include "DispositivosDeTeste.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSettings>

#include "StationSettings.h"

#include <csignal>
#include <sys/prctl.h>

namespace korva::test {

namespace {

// A device outlives no test: one that dies abnormally takes its devices along, which would otherwise hold its
// output open and keep the test runner waiting.
void morrerComOTeste(QProcess &processo)
{
    processo.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

void encerrar(QProcess &processo)
{
    if (processo.state() == QProcess::NotRunning)
        return;
    processo.terminate();
    if (!processo.waitForFinished(3000))
        processo.kill();
    processo.waitForFinished(3000);
}

} // namespace

ParSerial::~ParSerial()
{
    encerrar(m_socat);
}

bool ParSerial::iniciar()
{
    morrerComOTeste(m_socat);
    m_socat.start(QStringLiteral("socat"),
        { QStringLiteral("-d"), QStringLiteral("-d"), QStringLiteral("pty,raw,echo=0"),
            QStringLiteral("pty,raw,echo=0") });
    if (!m_socat.waitForStarted(5000)) {
        erro = QStringLiteral("socat did not start: ") + m_socat.errorString();
        return false;
    }
    // socat tells the devices on its standard error.
    m_socat.setReadChannel(QProcess::StandardError);
    static const QRegularExpression pty(QStringLiteral("PTY is (\\S+)"));
    QByteArray saida;
    const QDeadlineTimer prazo(10000);
    while (!saida.contains("starting data transfer loop") && !prazo.hasExpired()) {
        if (!m_socat.waitForReadyRead(int(prazo.remainingTime())))
            break;
        saida += m_socat.readAllStandardError();
    }
    QStringList dispositivos;
    for (auto it = pty.globalMatch(QString::fromLocal8Bit(saida)); it.hasNext();)
        dispositivos << it.next().captured(1);
    if (dispositivos.size() != 2 || !saida.contains("starting data transfer loop")) {
        erro = QStringLiteral("socat gave no pair: ") + QString::fromLocal8Bit(saida);
        return false;
    }
    a = dispositivos.at(0);
    b = dispositivos.at(1);
    return true;
}

Simulador::~Simulador()
{
    encerrar(m_processo);
}

bool Simulador::balancaEm(const QString &dispositivo)
{
    return iniciar(QStringLiteral(KORVA_SIM_BALANCA),
        { QStringLiteral("--serial"), dispositivo, QStringLiteral("--intervalo"), QStringLiteral("20") });
}

bool Simulador::iniciar(const QString &programa, const QStringList &argumentos)
{
    m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    morrerComOTeste(m_processo);
    m_processo.start(programa, argumentos);
    if (!m_processo.waitForStarted(5000)) {
        erro = m_processo.errorString();
        return false;
    }
    QByteArray linha;
    const QDeadlineTimer prazo(10000);
    while (!linha.contains('\n') && !prazo.hasExpired()) {
        if (!m_processo.waitForReadyRead(int(prazo.remainingTime())))
            break;
        linha += m_processo.readAllStandardOutput();
    }
    if (!linha.startsWith("PRONTO")) {
        erro = QStringLiteral("simulator not ready: ") + QString::fromLocal8Bit(linha);
        return false;
    }
    const qsizetype fim = linha.indexOf('\n');
    m_pendente = linha.mid(fim + 1);
    m_porta = quint16(linha.left(fim).mid(6).trimmed().toUInt());
    return true;
}

QStringList Simulador::saida()
{
    m_pendente += m_processo.readAllStandardOutput();
    qsizetype fim;
    while ((fim = m_pendente.indexOf('\n')) >= 0) {
        m_saida << QString::fromLocal8Bit(m_pendente.left(fim));
        m_pendente.remove(0, fim + 1);
    }
    return m_saida;
}

void Simulador::comando(const QString &linha)
{
    m_processo.write(linha.toUtf8() + '\n');
    m_processo.waitForBytesWritten(3000);
}

AvisosGravados::AvisosGravados()
{
    m_anterior = peripherals::instalarAvisador([this](const peripherals::AvisoPeriferico &aviso) {
        QMutexLocker lock(&m_mutex);
        m_avisos.append(aviso);
    });
}

AvisosGravados::~AvisosGravados()
{
    peripherals::instalarAvisador(m_anterior);
}

QList<peripherals::AvisoPeriferico> AvisosGravados::tomarAvisos()
{
    QMutexLocker lock(&m_mutex);
    return std::exchange(m_avisos, {});
}

QStringList AvisosGravados::tomar()
{
    QStringList textos;
    for (const auto &aviso : tomarAvisos())
        textos << aviso.texto;
    return textos;
}

void isolarPastasDoUsuario(const QString &pasta)
{
    const QString temporaria = QDir(pasta).filePath(QStringLiteral("tmp"));
    QDir().mkpath(temporaria);
    qputenv("TMPDIR", QFile::encodeName(temporaria));
    // The module's temporary folder and the print folder live in the user's runtime folder.
    const QString execucao = QDir(pasta).filePath(QStringLiteral("run"));
    QDir().mkpath(execucao);
    QFile::setPermissions(execucao, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execucao));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QDir(pasta).filePath(QStringLiteral("config")));
}

void definirAlias(const QString &porta, const QString &dispositivo)
{
    const auto ajustes = stationSettings();
    if (dispositivo.isEmpty())
        ajustes->remove(QStringLiteral("ports/") + porta);
    else
        ajustes->setValue(QStringLiteral("ports/") + porta, dispositivo);
    ajustes->sync();
}

void limparAliases()
{
    const auto ajustes = stationSettings();
    ajustes->remove(QStringLiteral("ports"));
    ajustes->sync();
}

} // namespace korva::test
