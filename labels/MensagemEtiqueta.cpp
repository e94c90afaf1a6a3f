#include "MensagemEtiqueta.h"

#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcLabels, "korva.labels")

namespace korva::labels {

namespace {
QMutex mutex;
ExibidorMensagem exibidorAtual;
} // namespace

ExibidorMensagem instalarExibidorMensagem(ExibidorMensagem exibidor)
{
    QMutexLocker lock(&mutex);
    std::swap(exibidorAtual, exibidor);
    return exibidor;
}

void exibirMensagem(const MensagemEtiqueta &mensagem)
{
    ExibidorMensagem exibidor;
    {
        QMutexLocker lock(&mutex);
        exibidor = exibidorAtual;
    }
    qCInfo(lcLabels).noquote() << mensagem.texto << mensagem.detalhe;
    if (exibidor)
        exibidor(mensagem);
}

} // namespace korva::labels
