#pragma once

#include <QString>

namespace korva::labels {

// Format elements are ASCII letters in either case; no other character may turn into one when upper-cased (as
// QString::toUpper turns the long s into S).
inline QString maiusculasAscii(const QString &texto)
{
    QString resultado = texto;
    for (QChar &c : resultado) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - 32);
    }
    return resultado;
}

} // namespace korva::labels
