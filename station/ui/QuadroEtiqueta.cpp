#include "QuadroEtiqueta.h"

#include <QPainter>

namespace korva::station {

QuadroEtiqueta::QuadroEtiqueta(QWidget *parent)
    : QWidget(parent)
{
    setMinimumSize(160, 120);
}

void QuadroEtiqueta::mostrar(const QImage &imagem)
{
    m_imagem = imagem;
    setToolTip(tr("Última etiqueta: %1 x %2 mm")
                   .arg(imagem.width() * 1000.0 / qMax(1, imagem.dotsPerMeterX()), 0, 'f', 0)
                   .arg(imagem.height() * 1000.0 / qMax(1, imagem.dotsPerMeterY()), 0, 'f', 0));
    update();
}

void QuadroEtiqueta::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    if (m_imagem.isNull())
        return;
    const QRect area = rect().adjusted(4, 4, -4, -4);
    QSize tamanho = m_imagem.size();
    tamanho.scale(area.size(), Qt::KeepAspectRatio);
    const QRect destino(area.x() + (area.width() - tamanho.width()) / 2,
        area.y() + (area.height() - tamanho.height()) / 2, tamanho.width(), tamanho.height());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(destino, m_imagem);
    p.setPen(palette().mid().color());
    p.drawRect(destino.adjusted(0, 0, -1, -1));
}

} // namespace korva::station
