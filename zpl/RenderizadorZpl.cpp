/*
 * Turns ZPL text into label pictures and writes them out. renderizarZpl runs the parser, then the
 * interpreter, then the drawer once per label, and gathers the warnings of both stages into one
 * list. render gives only the first picture; gravarRenderizacao writes a finished RenderizacaoZpl
 * through QSaveFile, so the target file changes only when commit succeeds.
 */
#include "RenderizadorZpl.h"

#include "AnalisadorZpl.h"
#include "DesenhistaZpl.h"

#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

namespace korva::zpl {

RenderizacaoZpl renderizarZpl(const QByteArray &zpl, int dpmm, const OpcoesZpl &opcoes)
{
    RenderizacaoZpl r;
    // Any other density falls back to 8: for example 300 becomes 8.
    r.dpmm = dpmm == 12 || dpmm == 24 ? dpmm : 8;
    InterpretacaoZpl interpretacao = interpretarZpl(analisarZpl(zpl), opcoes.limites);
    r.desconhecidos = std::move(interpretacao.desconhecidos);
    r.avisos = std::move(interpretacao.avisos);
    for (const EtiquetaZpl &etiqueta : std::as_const(interpretacao.etiquetas)) {
        // The drawer appends its warnings after the interpreter's, and copias stays parallel by
        // index to etiquetas.
        r.etiquetas.append(desenharEtiqueta(etiqueta, r.dpmm, &r.avisos, opcoes.maximoPixels));
        r.copias.append(etiqueta.copias);
    }
    return r;
}

QImage render(const QByteArray &zpl, int dpmm, QStringList *desconhecidos, QStringList *avisos)
{
    RenderizacaoZpl r = renderizarZpl(zpl, dpmm);
    if (desconhecidos)
        *desconhecidos = r.desconhecidos;
    if (avisos)
        *avisos = r.avisos;
    // value(0) yields a null QImage when the text held no label.
    return r.etiquetas.value(0);
}

bool gravarRenderizacao(const RenderizacaoZpl &r, const QString &arquivo, QString *erro)
{
    auto falhar = [&](const QString &motivo) {
        if (erro)
            *erro = motivo;
        return false;
    };
    if (r.etiquetas.isEmpty() || r.etiquetas.first().isNull())
        return falhar(QStringLiteral("o texto não tem etiqueta (^XA ... ^XZ)"));
    QSaveFile saida(arquivo);
    if (!saida.open(QIODevice::WriteOnly))
        return falhar(saida.errorString());
    if (QFileInfo(arquivo).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        // Each page is the printer's dots at their true size: what the printer prints, not a redrawing of it.
        QPdfWriter pdf(&saida);
        pdf.setCreator(QStringLiteral("korva"));
        // QPdfWriter takes dots per inch: 8 dpmm × 25.4 = 203.2 rounds to 203; 12 gives 305, 24
        // gives 610.
        pdf.setResolution(qRound(r.dpmm * 25.4));
        QPainter p;
        for (qsizetype i = 0; i < r.etiquetas.size(); ++i) {
            const QImage &imagem = r.etiquetas[i];
            // At 8 dpmm, an 800×1200 dot picture becomes a 100×150 mm page.
            const QSizeF mm(imagem.width() / double(r.dpmm), imagem.height() / double(r.dpmm));
            pdf.setPageSize(QPageSize(mm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
            if (i == 0) {
                if (!p.begin(&pdf))
                    return falhar(QStringLiteral("PDF não pôde ser começado"));
            } else if (!pdf.newPage()) {
                return falhar(QStringLiteral("página do PDF não pôde ser criada"));
            }
            const QRect pagina = pdf.pageLayout().paintRectPixels(pdf.resolution());
            // The picture is stretched to the page's pixel rectangle, which absorbs the rounding
            // of the resolution.
            p.drawImage(QRect(QPoint(0, 0), pagina.size()), imagem);
        }
        p.end();
    } else if (!r.etiquetas.first().save(&saida, "PNG")) {
        return falhar(QStringLiteral("PNG não pôde ser escrito"));
    }
    // Each earlier return skips commit, so a failed write leaves any existing file untouched.
    if (!saida.commit())
        return falhar(saida.errorString());
    return true;
}

} // namespace korva::zpl
