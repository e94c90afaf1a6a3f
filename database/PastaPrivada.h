#pragma once

#include <QString>

namespace korva {

// A folder of the user's own for the files the station writes for itself (the print files, "PORT.INI"): another
// account can neither read them nor put a file or a link in their place.
//
// Where `nome` lives: in the user's runtime folder (XDG_RUNTIME_DIR); without one, `nome` + "-" + the user's id in
// the temporary folder, which every account shares.
QString localPastaPrivada(const QString &nome);

// Opens the folder, creating it (mode 0700) when missing, and gives its descriptor (O_DIRECTORY, close-on-exec).
// A link or a file in its place, or a folder of another user, is refused; one of ours open to others is closed
// to them. Throws korva::Error naming the folder as `descricao` ("pasta de impressão") and why.
int abrirPastaPrivada(const QString &caminho, const QString &descricao);

// The same check for a caller that names files by path: the folder is made or checked and closed again.
void verificarPastaPrivada(const QString &caminho, const QString &descricao);

} // namespace korva
