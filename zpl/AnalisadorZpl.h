#pragma once

#include <QByteArray>
#include <QList>

// The first layer of the label picture: ZPL text cut into commands, each with its raw parameters and where it starts.
// Knows nothing of what a command means beyond how far its parameters reach.
namespace korva::zpl {

struct ComandoZpl
{
    QByteArray nome; // prefix and name as the standard writes them, upper case: "^FO", "~DG", "^A" (font follows)
    QByteArray parametros; // everything up to the next command, line breaks dropped (kept in binary graphics)
    qsizetype posicao = 0; // byte offset of the prefix in the text
};

// Every command of the text in order. Text before the first prefix is ignored, as a printer ignores it. ^CC/~CC and
// ^CT/~CT change the prefixes from the command that follows.
QList<ComandoZpl> analisarZpl(const QByteArray &texto);

// A command's parameters split at commas; an empty field stays an empty entry, so defaults can tell it apart.
QList<QByteArray> dividirParametros(const QByteArray &parametros, qsizetype maximo = 64);

} // namespace korva::zpl
