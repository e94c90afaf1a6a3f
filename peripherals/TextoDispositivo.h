#pragma once

#include <QString>

namespace korva::peripherals {

// A device's text without what surrounds it: every character up to the blank (control characters such as STX
// and ETX included) goes from both ends, as the plant's devices have always been read.
inline QString aparar(const QString &texto)
{
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && texto.at(inicio).unicode() <= 0x20)
        ++inicio;
    while (fim > inicio && texto.at(fim - 1).unicode() <= 0x20)
        --fim;
    return texto.mid(inicio, fim - inicio);
}

} // namespace korva::peripherals
