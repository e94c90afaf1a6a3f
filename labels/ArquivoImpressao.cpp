/*
 * Creates a box-label print file in a private folder, writes it line by line in ANSI with CRLF
 * endings, and removes it when the object is destroyed. The constructor creates the file
 * exclusively, first under its plain name and then under timestamped names. It records the file's
 * device and inode so that remover() deletes the name only while it still refers to this file.
 * After fechar(), escreverLinha throws.
 */
#include "ArquivoImpressao.h"

#include "CodificacaoAnsi.h"

#include "Error.h"
#include "PastaPrivada.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva::labels {

namespace {

// The timestamped names a taken name falls back to.
constexpr int tentativasComHorario = 11;

QString erroSistema()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString ArquivoImpressao::pastaImpressao()
{
    return localPastaPrivada(QStringLiteral("KORVA"));
}

QString ArquivoImpressao::nomeArquivo(const QString &numeroCaixa, const QDateTime &momento)
{
    QString numero = numeroCaixa;
    for (QChar &c : numero) {
        // Slashes, backslashes and NUL would leave the folder or cut the name short, so box 12/3
        // gives etiqueta_12_3.
        if (c == u'/' || c == u'\\' || c == QChar::Null)
            c = u'_';
    }
    QString nome = QStringLiteral("etiqueta_") + numero;
    if (momento.isValid())
        nome += momento.toString(QStringLiteral("ddMMyy_HH_mm_ss"));
    return nome;
}

ArquivoImpressao::ArquivoImpressao(const QString &numeroCaixa, const QString &pasta, const Relogio &relogio)
    : m_pasta(abrirPastaPrivada(pasta, QStringLiteral("pasta de impressão")))
{
    // Attempt 0 uses the plain name and attempts 1 to 11 use relogio's time, so twelve names are
    // tried; only EEXIST moves on to the next.
    for (int tentativa = 0; tentativa <= tentativasComHorario; ++tentativa) {
        const QString nome = nomeArquivo(numeroCaixa, tentativa == 0 ? QDateTime() : relogio());
        // O_EXCL with O_NOFOLLOW refuses any existing entry or link, and mode 0600 keeps the file
        // private.
        m_arquivo = ::openat(
            m_pasta, QFile::encodeName(nome).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_arquivo >= 0) {
            m_nome = nome;
            break;
        }
        if (errno != EEXIST) {
            const QString erro = erroSistema();
            ::close(m_pasta);
            throw Error(QStringLiteral("Não foi possível criar o arquivo de impressão %1: %2")
                            .arg(QDir(pasta).filePath(nome), erro));
        }
    }
    if (m_arquivo < 0) {
        ::close(m_pasta);
        throw Error(QStringLiteral("Não foi possível criar o arquivo de impressão da caixa %1: o nome e os "
                                   "nomes com horário já existem na pasta %2.")
                        .arg(numeroCaixa, pasta));
    }
    m_caminho = QDir(pasta).filePath(m_nome);
    struct stat estado
    {
    };
    ::fstat(m_arquivo, &estado);
    m_referencia = ::fcntl(m_arquivo, F_DUPFD_CLOEXEC, 0);
    m_dispositivo = estado.st_dev;
    m_inode = estado.st_ino;
}

ArquivoImpressao::~ArquivoImpressao()
{
    if (m_arquivo >= 0)
        ::close(m_arquivo);
    remover();
    ::close(m_pasta);
}

void ArquivoImpressao::escreverLinha(const QString &linha)
{
    if (m_arquivo < 0)
        throw Error(QStringLiteral("O arquivo de impressão %1 já foi fechado.").arg(m_caminho));
    const QByteArray bytes = paraAnsi(linha) + QByteArrayLiteral("\r\n");
    qsizetype escrito = 0;
    while (escrito < bytes.size()) {
        const ssize_t n = ::write(m_arquivo, bytes.constData() + escrito, size_t(bytes.size() - escrito));
        // An interrupted write is retried, and a short write loops to send the rest.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Error(
                QStringLiteral("Não foi possível gravar o arquivo de impressão %1: %2").arg(m_caminho, erroSistema()));
        escrito += n;
    }
}

void ArquivoImpressao::fechar()
{
    if (m_arquivo < 0)
        return;
    const int arquivo = m_arquivo;
    // The descriptor is cleared before close, so the destructor never closes it again, even when
    // close fails.
    m_arquivo = -1;
    if (::close(arquivo) != 0)
        throw Error(
            QStringLiteral("Não foi possível gravar o arquivo de impressão %1: %2").arg(m_caminho, erroSistema()));
}

void ArquivoImpressao::remover()
{
    if (m_removido)
        return;
    m_removido = true;
    const QByteArray nome = QFile::encodeName(m_nome);
    struct stat estado
    {
    };
    // Someone may have replaced the name since: only our own file goes.
    if (::fstatat(m_pasta, nome.constData(), &estado, AT_SYMLINK_NOFOLLOW) == 0 && estado.st_dev == m_dispositivo
        && estado.st_ino == m_inode)
        ::unlinkat(m_pasta, nome.constData(), 0);
    if (m_referencia >= 0)
        ::close(m_referencia);
    m_referencia = -1;
}

} // namespace korva::labels
