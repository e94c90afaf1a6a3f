#pragma once

#include <QByteArray>

namespace korva::painel {

// Where the picture of a line's last label comes from: PNG bytes, or empty when there is none to show (the page then
// shows the last box's own data in the label's place). The plant keeps a box's data but not the ZPL text its label
// was printed from (that is a temporary file on the station's machine), so a picture needs a renderer that composes
// the label again from the box; none is plugged in by default.
class ImagemEtiqueta
{
public:
    virtual ~ImagemEtiqueta() = default;
    virtual QByteArray png(qint64 linha) = 0;
};

class SemImagemEtiqueta final : public ImagemEtiqueta
{
public:
    QByteArray png(qint64) override { return {}; }
};

} // namespace korva::painel
