#pragma once

#include <QDialog>
#include <QString>

// The standard blocking message: modal, one OK button, the text trimmed, optionally with the error sound.
// Callable from any thread: from a worker it runs on the GUI thread and blocks the caller until the operator
// closes it.
void ExibirMensagem(const QString &texto, int tamanhoFonte = 10, bool somErro = false);
