#include "PlcSimulado.h"

#include "PlantOptions.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <csignal>
#include <sys/prctl.h>

namespace korva::sim {

namespace {

// Starting node-opcua takes seconds, more on a busy machine.
constexpr int esperaPronto = 60000;

QString node()
{
    const QString escolhido = qEnvironmentVariable("KORVA_NODE");
    return escolhido.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("node")) : escolhido;
}

} // namespace

QString PlcSimulado::semNode()
{
    if (node().isEmpty())
        return QStringLiteral("Node.js is not installed: the simulated PLC needs it (scripts/install-deps.sh installs"
                              " it)");
    return {};
}

PlcSimulado::~PlcSimulado()
{
    if (m_processo.state() == QProcess::NotRunning)
        return;
    descongelar();
    m_processo.terminate();
    if (!m_processo.waitForFinished(5000))
        m_processo.kill();
    m_processo.waitForFinished(3000);
}

void PlcSimulado::noticiasEm(const QString &arquivo)
{
    m_noticias = arquivo;
}

bool PlcSimulado::iniciar()
{
    const QString pasta = QStringLiteral(KORVA_SIM_PLC_DIR);
    if (!QFileInfo::exists(QDir(pasta).filePath(QStringLiteral("node_modules/node-opcua")))) {
        erro = QStringLiteral("the simulated PLC's packages are missing: run tools/sim/plc/install.sh");
        return false;
    }
    if (m_noticias.isEmpty())
        m_processo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    else
        m_processo.setStandardErrorFile(m_noticias);
    m_processo.setWorkingDirectory(pasta);
    m_processo.setProcessEnvironment(db::environmentWithoutSecrets());
    // A PLC outlives no test or run.
    m_processo.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_processo.start(node(),
        QStringList {
            QDir(pasta).filePath(QStringLiteral("korva-sim-plc.js")), QStringLiteral("--port"), QStringLiteral("0") }
            + opcoes);
    if (!m_processo.waitForStarted(10000)) {
        erro = QStringLiteral("node did not start: ") + m_processo.errorString();
        return false;
    }
    return aguardarPronto(esperaPronto);
}

bool PlcSimulado::aguardarPronto(int milissegundos)
{
    const QDeadlineTimer prazo(milissegundos);
    for (;;) {
        m_saida += m_processo.readAllStandardOutput();
        for (qsizetype fim = m_saida.indexOf('\n'); fim >= 0; fim = m_saida.indexOf('\n')) {
            const QByteArray linha = m_saida.left(fim).trimmed();
            m_saida.remove(0, fim + 1);
            if (linha.startsWith("CERTIFICADO "))
                m_certificado = QString::fromLocal8Bit(linha.mid(12));
            if (linha.startsWith("PRONTO ")) {
                m_porta = quint16(linha.mid(7).toUInt());
                return true;
            }
        }
        if (m_processo.state() == QProcess::NotRunning || prazo.hasExpired()) {
            erro = QStringLiteral("the simulated PLC did not come up");
            if (QFile noticias(m_noticias); !m_noticias.isEmpty() && noticias.open(QIODevice::ReadOnly))
                erro += QStringLiteral(": ") + QString::fromUtf8(noticias.readAll().right(600)).trimmed();
            return false;
        }
        m_processo.waitForReadyRead(int(std::max<qint64>(1, prazo.remainingTime())));
    }
}

void PlcSimulado::comando(const QString &linha)
{
    m_processo.write(linha.toUtf8() + '\n');
    m_processo.waitForBytesWritten(3000);
}

void PlcSimulado::congelar()
{
    if (m_processo.processId() > 0)
        ::kill(pid_t(m_processo.processId()), SIGSTOP);
}

void PlcSimulado::descongelar()
{
    if (m_processo.processId() > 0)
        ::kill(pid_t(m_processo.processId()), SIGCONT);
}

QString PlcSimulado::url() const
{
    return QStringLiteral("opc.tcp://127.0.0.1:%1").arg(m_porta);
}

} // namespace korva::sim
