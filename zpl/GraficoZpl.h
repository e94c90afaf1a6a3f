#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// The bitmap of ^GF and ~DG: ASCII hex with the ZPL run-length compression, Z64 (zlib, then base64) and B64, each
// with its CRC, or raw binary. Sizes come from the command but are never trusted beyond the data really there.
namespace korva::zpl {

struct GraficoLido
{
    QImage imagem; // Format_Mono, 1 black; null when refused
    QString aviso; // why it was refused or cut short
};

// total: the declared byte count; porLinha: bytes per row; limite: the most bytes a graphic may take.
GraficoLido lerGrafico(char formato, const QByteArray &dados, qlonglong total, qlonglong porLinha, qlonglong limite);

// CRC-16/CCITT (XMODEM) of the encoded text, as the Z64 and B64 forms carry it.
quint16 crcGrafico(const QByteArray &texto);

} // namespace korva::zpl
