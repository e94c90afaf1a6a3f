#include "PastaBibliotecas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace korva {

QString pastaBibliotecas(const QString &arquivo)
{
    const QDir propria(QCoreApplication::applicationDirPath());
    if (QFileInfo::exists(propria.filePath(arquivo)))
        return propria.absolutePath();
    return QDir::cleanPath(propria.filePath(QStringLiteral(KORVA_PASTA_BIBLIOTECAS_RELATIVA)));
}

} // namespace korva
