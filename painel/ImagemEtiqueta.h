#pragma once

#include "RegistroProducao.h"

#include <QByteArray>
#include <QHash>
#include <QPair>

namespace korva::painel {

// Where the picture of a line's last label comes from: PNG bytes, or empty when there is none to show (the page then
// shows the last box's own data in the label's place). The plant keeps a box's data and its layout, but not the ZPL
// text its label was printed from (that is a private print file on the station's machine, deleted once printed), so
// a picture needs a renderer that composes the label again from the box (`ultimaCaixa`, the line's last recorded
// box) and draws it (ImagemRecomposta).
class ImagemEtiqueta
{
public:
    virtual ~ImagemEtiqueta() = default;
    virtual QByteArray png(qint64 linha, const RegistroProducao &ultimaCaixa) = 0;
};

class SemImagemEtiqueta final : public ImagemEtiqueta
{
public:
    QByteArray png(qint64, const RegistroProducao &) override { return {}; }
};

// Every open page asks for a line's picture each time its last box changes: each box's picture is made once. An
// empty answer is not kept: a source still composing the picture has it for a later request.
class ImagensGuardadas final : public ImagemEtiqueta
{
public:
    explicit ImagensGuardadas(ImagemEtiqueta &fonte)
        : m_fonte(fonte)
    { }
    QByteArray png(qint64 linha, const RegistroProducao &ultimaCaixa) override
    {
        auto it = m_guardadas.find(linha);
        if (it != m_guardadas.end() && it->first == ultimaCaixa.id)
            return it->second;
        const QByteArray png = m_fonte.png(linha, ultimaCaixa);
        if (!png.isEmpty())
            m_guardadas.insert(linha, { ultimaCaixa.id, png });
        return png;
    }

private:
    ImagemEtiqueta &m_fonte;
    QHash<qint64, QPair<qint64, QByteArray>> m_guardadas;
};

} // namespace korva::painel
