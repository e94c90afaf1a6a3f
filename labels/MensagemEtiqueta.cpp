#include "MensagemEtiqueta.h"

#include "Instalado.h"

Q_LOGGING_CATEGORY(lcLabels, "korva.labels")

namespace korva::labels {

namespace {
Instalado<ExibidorMensagem> exibidorInstalado;
} // namespace

ExibidorMensagem instalarExibidorMensagem(ExibidorMensagem exibidor)
{
    return exibidorInstalado.instalar(std::move(exibidor));
}

void exibirMensagem(const MensagemEtiqueta &mensagem)
{
    const ExibidorMensagem exibidor = exibidorInstalado.atual();
    qCInfo(lcLabels).noquote() << mensagem.texto << mensagem.detalhe;
    if (exibidor)
        exibidor(mensagem);
}

} // namespace korva::labels
