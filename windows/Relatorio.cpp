#include "Relatorio.h"

#include "Error.h"

#include <QAbstractTextDocumentLayout>
#include <QFileInfo>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace korva {

namespace {
// Points to the device's pixels, so that a report looks the same on the screen preview, a printer and a PDF.
qreal pontos(const QPaintDevice *device, qreal pt)
{
    return pt * device->logicalDpiY() / 72.0;
}
} // namespace

qreal Relatorio::desenharCabecalho(QPainter &painter, const QRectF &area, int, int) const
{
    QFont fonte(QStringLiteral("DejaVu Sans"), 12, QFont::Bold);
    painter.setFont(fonte);
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignTop, titulo());
    const qreal base = area.top() + area.height() - 1;
    painter.drawLine(QPointF(area.left(), base), QPointF(area.right(), base));
    return area.height();
}

qreal Relatorio::desenharRodape(QPainter &painter, const QRectF &area, int pagina, int) const
{
    painter.drawLine(area.topLeft(), area.topRight());
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    const QRectF texto = area.adjusted(0, 2, 0, 0);
    painter.drawText(texto, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Korva - Sistemas Corporativos - RB"));
    painter.drawText(texto, Qt::AlignHCenter | Qt::AlignVCenter,
        tr("Emissão: ") + dataEmissao().toString(QStringLiteral("dd/MM/yyyy")));
    painter.drawText(texto, Qt::AlignRight | Qt::AlignVCenter, tr("Pag.: %1").arg(pagina));
    return area.height();
}

void Relatorio::imprimir(QPrinter *printer)
{
    QPainter painter;
    if (!painter.begin(printer))
        throw Error(QStringLiteral("Não foi possível iniciar a impressão do relatório."));

    const QRectF folha(QPointF(0, 0), printer->pageRect(QPrinter::DevicePixel).size());
    const qreal cabecalho = pontos(printer, alturaCabecalho());
    const qreal rodape = pontos(printer, alturaRodape());
    const qreal alturaCorpo = folha.height() - cabecalho - rodape;

    QTextDocument documento;
    documento.documentLayout()->setPaintDevice(printer);
    documento.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    documento.setDocumentMargin(0);
    documento.setPageSize(QSizeF(folha.width(), alturaCorpo));
    montarCorpo(documento);
    const int paginas = qMax(1, documento.pageCount());

    for (int pagina = 1; pagina <= paginas; ++pagina) {
        if (pagina > 1)
            printer->newPage();
        painter.save();
        desenharCabecalho(painter, QRectF(folha.left(), folha.top(), folha.width(), cabecalho), pagina, paginas);
        painter.restore();

        painter.save();
        painter.translate(folha.left(), folha.top() + cabecalho - (pagina - 1) * alturaCorpo);
        const QRectF recorte(0, (pagina - 1) * alturaCorpo, folha.width(), alturaCorpo);
        documento.drawContents(&painter, recorte);
        painter.restore();

        painter.save();
        desenharRodape(painter, QRectF(folha.left(), folha.bottom() - rodape, folha.width(), rodape), pagina, paginas);
        painter.restore();
    }
    painter.end();
}

void Relatorio::salvarPdf(const QString &arquivo)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(arquivo);
    printer.setPageSize(QPageSize(QPageSize::A4));
    imprimir(&printer);
    if (!QFileInfo(arquivo).isFile())
        throw Error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
}

bool Relatorio::imprimirComDialogo(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialogo(&printer, parent);
    if (dialogo.exec() != QDialog::Accepted)
        return false;
    imprimir(&printer);
    return true;
}

QTextTable *Relatorio::inserirTabela(
    QTextDocument &documento, const QStringList &titulos, const QList<qreal> &larguras, int linhas, qreal borda)
{
    QTextCursor cursor(&documento);
    cursor.movePosition(QTextCursor::End);
    QTextTableFormat formato;
    formato.setHeaderRowCount(1);
    formato.setBorder(borda);
    if (borda > 0) {
        formato.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        formato.setBorderCollapse(true);
    }
    formato.setCellPadding(2);
    formato.setCellSpacing(0);
    formato.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    QList<QTextLength> colunas;
    for (qreal largura : larguras)
        colunas.append(QTextLength(QTextLength::PercentageLength, largura));
    formato.setColumnWidthConstraints(colunas);
    QTextTable *tabela = cursor.insertTable(linhas + 1, int(titulos.size()), formato);

    QTextCharFormat negrito;
    negrito.setFontWeight(QFont::Bold);
    for (int c = 0; c < titulos.size(); ++c) {
        QTextTableCell celula = tabela->cellAt(0, c);
        QTextCharFormat fundo = celula.format();
        fundo.setBackground(QColor(0xE0, 0xE0, 0xE0));
        celula.setFormat(fundo);
        celula.firstCursorPosition().insertText(titulos.at(c), negrito);
    }
    return tabela;
}

QString Relatorio::textoCorpo() const
{
    QTextDocument documento;
    montarCorpo(documento);
    return documento.toPlainText();
}

} // namespace korva
