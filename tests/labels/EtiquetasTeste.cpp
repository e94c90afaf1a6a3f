#include "EtiquetasTeste.h"

#include "Query.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cups/cups.h>

namespace korva::test {

namespace {

const char *const cupsd = "/usr/sbin/cupsd";

bool escrever(const QString &arquivo, const QByteArray &conteudo, QFile::Permissions permissoes = {})
{
    QFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly) || saida.write(conteudo) != conteudo.size())
        return false;
    saida.close();
    return permissoes ? saida.setPermissions(permissoes) : true;
}

} // namespace

bool ServidorCups::disponivel()
{
    return QFileInfo::exists(QString::fromLatin1(cupsd));
}

ServidorCups::~ServidorCups()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(3000);
    }
    qunsetenv("CUPS_SERVER");
}

bool ServidorCups::iniciar()
{
    const QDir pasta(m_pasta.path());
    QFile::setPermissions(pasta.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther
            | QFile::ExeOther);
    for (const char *sub : { "spool", "cache", "state", "log", "tmp", "bin/backend" })
        pasta.mkpath(QLatin1String(sub));
    // The scheduler's helpers come from the system; the backend is ours: it keeps each job in the URI's file.
    QFile::link(QStringLiteral("/usr/lib/cups/daemon"), pasta.filePath(QStringLiteral("bin/daemon")));
    QFile::link(QStringLiteral("/usr/lib/cups/filter"), pasta.filePath(QStringLiteral("bin/filter")));
    const QString raiz = pasta.path();
    const QString socket = pasta.filePath(QStringLiteral("cups.sock"));
    bool ok = escrever(pasta.filePath(QStringLiteral("bin/backend/arquivo")),
        "#!/bin/sh\n"
        "[ $# -eq 0 ] && { echo 'direct arquivo \"Unknown\" \"Arquivo de teste\"'; exit 0; }\n"
        "destino=\"${DEVICE_URI#arquivo:}\"\n"
        "if [ -n \"$6\" ]; then cat \"$6\" >> \"$destino\"; else cat >> \"$destino\"; fi\n",
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ok = ok
        && escrever(pasta.filePath(QStringLiteral("cupsd.conf")),
            QStringLiteral("Listen %1\nLogLevel warn\nErrorLog %2/log/error_log\nAccessLog %2/log/access_log\n"
                           "PageLog %2/log/page_log\nBrowsing No\nWebInterface No\nDefaultAuthType None\n"
                           "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                           "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n  </Limit>\n"
                           "</Policy>\n")
                .arg(socket, raiz)
                .toUtf8());
    ok = ok
        && escrever(pasta.filePath(QStringLiteral("cups-files.conf")),
            QStringLiteral("ServerRoot %1\nServerBin %1/bin\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                           "StateDir %1/state\nTempDir %1/tmp\nErrorLog %1/log/error_log\n"
                           "AccessLog %1/log/access_log\nPageLog %1/log/page_log\nSystemGroup root\n"
                           "User lp\nGroup lp\nSandboxing Relaxed\n")
                .arg(raiz)
                .toUtf8());
    ok = ok
        && escrever(pasta.filePath(QStringLiteral("printers.conf")),
            QStringLiteral("<DefaultPrinter Padrao>\nDeviceURI arquivo:%1/Padrao.prn\nState Idle\n"
                           "Accepting Yes\nShared No\n</DefaultPrinter>\n"
                           "<Printer Zebra_Generic_Expedicao>\nDeviceURI arquivo:%1/Zebra_Generic_Expedicao.prn\n"
                           "State Idle\nAccepting Yes\nShared No\n</Printer>\n"
                           "<Printer Recusa>\nDeviceURI arquivo:%1/Recusa.prn\nState Stopped\nAccepting No\n"
                           "Shared No\n</Printer>\n")
                .arg(raiz)
                .toUtf8());
    if (!ok) {
        erro = QStringLiteral("cannot write the print server's files in ") + raiz;
        return false;
    }
    m_cupsd.setProcessChannelMode(QProcess::MergedChannels);
    m_cupsd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_cupsd.start(QString::fromLatin1(cupsd),
        { QStringLiteral("-f"), QStringLiteral("-c"), pasta.filePath(QStringLiteral("cupsd.conf")),
            QStringLiteral("-s"), pasta.filePath(QStringLiteral("cups-files.conf")) });
    if (!m_cupsd.waitForStarted(5000)) {
        erro = m_cupsd.errorString();
        return false;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    const QDeadlineTimer prazo(15000);
    while (!prazo.hasExpired()) {
        if (m_cupsd.state() == QProcess::NotRunning)
            break;
        if (QFileInfo::exists(socket)) {
            cups_dest_t *destinos = nullptr;
            const int quantidade = cupsGetDests2(CUPS_HTTP_DEFAULT, &destinos);
            cupsFreeDests(quantidade, destinos);
            if (quantidade == 3)
                return true;
        }
        QTest::qWait(100);
    }
    QFile log(pasta.filePath(QStringLiteral("log/error_log")));
    log.open(QIODevice::ReadOnly);
    erro = QStringLiteral("cupsd did not come up: ") + QString::fromLocal8Bit(m_cupsd.readAll() + log.readAll());
    return false;
}

QByteArray ServidorCups::saida(const QString &fila) const
{
    QFile arquivo(QDir(m_pasta.path()).filePath(fila + QStringLiteral(".prn")));
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

MensagensGravadas::MensagensGravadas()
{
    m_anterior = labels::instalarExibidorMensagem([this](const labels::MensagemEtiqueta &mensagem) {
        QMutexLocker trava(&m_mutex);
        m_mensagens.append(mensagem);
    });
}

MensagensGravadas::~MensagensGravadas()
{
    labels::instalarExibidorMensagem(m_anterior);
}

QList<labels::MensagemEtiqueta> MensagensGravadas::tomar()
{
    QMutexLocker trava(&m_mutex);
    return std::exchange(m_mensagens, {});
}

QStringList MensagensGravadas::textos()
{
    QStringList lista;
    for (const auto &mensagem : tomar())
        lista << mensagem.texto;
    return lista;
}

QStringList trabalhosImpressos(const QString &pasta)
{
    QStringList lista;
    const QDir dir(pasta);
    for (const QString &nome : dir.entryList({ QStringLiteral("trabalho-*.prn") }, QDir::Files, QDir::Name)) {
        QFile job(dir.filePath(nome));
        job.open(QIODevice::ReadOnly);
        lista << QString::fromUtf8(job.readAll());
    }
    return lista;
}

void executar(const QSqlDatabase &db, const QString &sql, const QList<QPair<QString, QVariant>> &valores)
{
    db::Query consulta(db);
    consulta << sql;
    for (const auto &[nome, valor] : valores)
        consulta.bind(nome, valor);
    consulta.exec();
}

void inserirLayoutModelo(const QSqlDatabase &db, double id, const QString &sql, const QString &modelo203,
    const QString &modelo300, const QString &modelo600)
{
    const auto texto
        = [](const QString &t) { return t.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t); };
    executar(db,
        QStringLiteral("INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout,"
                       " layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)"
                       " VALUES (:id, 'Layout de teste', :sql, 1, 1, :m203, :m300, :m600)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("sql"), sql }, { QStringLiteral("m203"), texto(modelo203) },
            { QStringLiteral("m300"), texto(modelo300) }, { QStringLiteral("m600"), texto(modelo600) } });
}

void inserirLayoutClassico(const QSqlDatabase &db, double id, const QString &descricao, const QString &sql,
    const QList<RegistroClassico> &registros, int ativo)
{
    executar(db,
        QStringLiteral("INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, sql, ativo, novo_layout)"
                       " VALUES (:id, :descricao, :sql, :ativo, 0)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("descricao"), descricao }, { QStringLiteral("sql"), sql },
            { QStringLiteral("ativo"), ativo } });
    const qint64 base = qint64(id) * 1000;
    for (qsizetype r = 0; r < registros.size(); ++r) {
        const qint64 registro = base + r + 1;
        executar(db,
            QStringLiteral("INSERT INTO korva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp,"
                           " ordem, fixo) VALUES (:registro, :id, :ordem, :fixo)"),
            { { QStringLiteral("registro"), registro }, { QStringLiteral("id"), id },
                { QStringLiteral("ordem"), int(r + 1) }, { QStringLiteral("fixo"), registros[r].fixo } });
        const QList<CampoClassico> &campos = registros[r].campos;
        for (qsizetype c = 0; c < campos.size(); ++c) {
            const auto nulavel = [](const QVariant &valor, QMetaType::Type tipo) {
                return valor.isValid() ? valor : QVariant(QMetaType(tipo));
            };
            executar(db,
                QStringLiteral("INSERT INTO korva_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro,"
                               " ordem, tipo, formato, tamanho, conteudo, nome, elimina_espaco_vazio)"
                               " VALUES (:campo, :registro, :ordem, :tipo, :formato, :tamanho, :conteudo, :nome,"
                               " :elimina)"),
                // Ids against the field order: a layout is read by ORDEM.
                { { QStringLiteral("campo"), registro * 100 + campos.size() - c },
                    { QStringLiteral("registro"), registro }, { QStringLiteral("ordem"), int((c + 1) * 10) },
                    { QStringLiteral("tipo"), campos[c].tipo },
                    { QStringLiteral("formato"), nulavel(campos[c].formato, QMetaType::QString) },
                    { QStringLiteral("tamanho"), nulavel(campos[c].tamanho, QMetaType::Int) },
                    { QStringLiteral("conteudo"), nulavel(campos[c].conteudo, QMetaType::QString) },
                    { QStringLiteral("nome"), QStringLiteral("campo %1").arg(c + 1) },
                    { QStringLiteral("elimina"), campos[c].elimina } });
        }
    }
}

LeitorDispositivo::LeitorDispositivo(const QString &dispositivo)
    : m_fd(::open(QFile::encodeName(dispositivo).constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK))
{ }

LeitorDispositivo::~LeitorDispositivo()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QByteArray LeitorDispositivo::ler(int esperaMs)
{
    QByteArray dados;
    pollfd espera { m_fd, POLLIN, 0 };
    while (m_fd >= 0 && ::poll(&espera, 1, esperaMs) > 0) {
        char bloco[4096];
        const ssize_t n = ::read(m_fd, bloco, sizeof bloco);
        if (n <= 0)
            break;
        dados.append(bloco, n);
    }
    return dados;
}

} // namespace korva::test
