#include "DispositivoTexto.h"

#include "Error.h"

#include <QMutex>
#include <QMutexLocker>

namespace korva::labels {

namespace {
QMutex mutex;
DispositivoTexto dispositivoAtual;
} // namespace

DispositivoTexto instalarDispositivoTexto(DispositivoTexto dispositivo)
{
    QMutexLocker lock(&mutex);
    std::swap(dispositivoAtual, dispositivo);
    return dispositivo;
}

void imprimirDispositivoTexto(const QString &impressora, const QString &texto)
{
    DispositivoTexto dispositivo;
    {
        QMutexLocker lock(&mutex);
        dispositivo = dispositivoAtual;
    }
    if (!dispositivo)
        throw Error(QStringLiteral("Dispositivo de texto da impressora não disponível."));
    dispositivo(impressora, texto);
}

} // namespace korva::labels
