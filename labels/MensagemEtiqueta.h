#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcLabels)

namespace korva::labels {

// One message of a label job for the operator: the text as the plant knows it, technical detail kept apart (a
// printer's or print queue's own reason), the font size of the message window and whether the error sound plays.
struct MensagemEtiqueta
{
    QString texto;
    QString detalhe;
    int tamanhoFonte = 20;
    bool somErro = true;
};

using ExibidorMensagem = std::function<void(const MensagemEtiqueta &)>;

// The one place label messages go. The module installs the standard message window (korva_labels_ui), which
// blocks the job until the operator closes it; tests and korva-etiqueta install their own. With nothing installed a
// message reaches the log only. Returns the handler it replaces.
ExibidorMensagem instalarExibidorMensagem(ExibidorMensagem exibidor);

// Shows a message through the installed handler, on the calling thread. Safe from any thread.
void exibirMensagem(const MensagemEtiqueta &mensagem);

} // namespace korva::labels
