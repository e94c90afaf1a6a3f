#include "LeituraCodigos.h"

// Texts as UTF-8 std::string, as zxing-cpp will give them from its next release on.
#define ZX_USE_UTF8
#include <ZXing/ReadBarcode.h>

#include <QPainter>

namespace korva::test {

QStringList codigosGs1(const QImage &imagem)
{
    const QImage cinza = imagem.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints dicas;
    dicas.setFormats(ZXing::BarcodeFormat::Code128);
    dicas.setTryHarder(true);
    constexpr int faixa = 24;
    constexpr int margem = 40;
    QStringList codigos;
    for (int y = 0; y + faixa <= cinza.height(); y += faixa / 2) {
        QImage recorte(cinza.width() + 2 * margem, faixa + 2 * margem, QImage::Format_Grayscale8);
        recorte.fill(255);
        QPainter(&recorte).drawImage(QPoint(margem, margem), cinza, QRect(0, y, cinza.width(), faixa));
        const ZXing::ImageView vista(recorte.constBits(), recorte.width(), recorte.height(), ZXing::ImageFormat::Lum,
            int(recorte.bytesPerLine()));
        const ZXing::Result resultado = ZXing::ReadBarcode(vista, dicas);
        const QString texto = QString::fromStdString(resultado.text());
        if (resultado.isValid() && resultado.symbologyIdentifier() == "]C1" && !codigos.contains(texto))
            codigos << texto;
    }
    codigos.sort();
    return codigos;
}

} // namespace korva::test
