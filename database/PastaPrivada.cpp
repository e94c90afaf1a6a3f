#include "PastaPrivada.h"

#include "Error.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace korva {

namespace {

QString erroSistema()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

QString localPastaPrivada(const QString &nome)
{
    // The shared temporary folder holds one folder of a name for every account: one made by another user (plant IT
    // running a tool) would refuse every later use by the station's user. The runtime folder is the user's own.
    const QString doUsuario = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!doUsuario.isEmpty())
        return QDir(doUsuario).filePath(nome);
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2").arg(nome).arg(::geteuid()));
}

int abrirPastaPrivada(const QString &caminho, const QString &descricao)
{
    const QByteArray nome = QFile::encodeName(caminho);
    if (::mkdir(nome.constData(), 0700) != 0 && errno != EEXIST)
        throw Error(QStringLiteral("Não foi possível criar a %1 %2: %3").arg(descricao, caminho, erroSistema()));
    const int pasta = ::open(nome.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (pasta < 0) {
        if (errno == ELOOP || errno == ENOTDIR)
            throw Error(QStringLiteral("A %1 %2 não é uma pasta (link simbólico ou arquivo): recusada.")
                            .arg(descricao, caminho));
        throw Error(QStringLiteral("Não foi possível abrir a %1 %2: %3").arg(descricao, caminho, erroSistema()));
    }
    struct stat estado
    {
    };
    if (::fstat(pasta, &estado) != 0 || estado.st_uid != ::geteuid()) {
        ::close(pasta);
        throw Error(QStringLiteral("A %1 %2 pertence a outro usuário: recusada.").arg(descricao, caminho));
    }
    // Ours but open to others (made by an older version, or by hand): close it.
    if ((estado.st_mode & 077) != 0 && ::fchmod(pasta, 0700) != 0) {
        const QString erro = erroSistema();
        ::close(pasta);
        throw Error(QStringLiteral("Não foi possível proteger a %1 %2: %3").arg(descricao, caminho, erro));
    }
    return pasta;
}

void verificarPastaPrivada(const QString &caminho, const QString &descricao)
{
    ::close(abrirPastaPrivada(caminho, descricao));
}

} // namespace korva
