#pragma once

#include <QCoreApplication>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class QPainter;
class QPrinter;
class QRectF;
class QTextDocument;
class QTextTable;

namespace korva {

// A report drawn with Qt, so that one report goes to the preview, a printer or a PDF file alike. The body is a
// rich-text document (tables wrap and split across pages by themselves); every page gets the report's heading
// above it and the footer ("Korva - Sistemas Corporativos - RB", date of issue, page number) below it.
// A report that draws its pages otherwise overrides imprimir().
class Relatorio
{
    Q_DECLARE_TR_FUNCTIONS(korva::Relatorio)

public:
    virtual ~Relatorio() = default;

    // Draws every page onto a printer that is already set up (the preview's, a real one, a PDF file).
    virtual void imprimir(QPrinter *printer);

    // The same pages as an A4 PDF file; throws korva::Error when the file cannot be written.
    void salvarPdf(const QString &arquivo);

    // Shows the print dialog and prints on the printer chosen; false when the user cancels.
    bool imprimirComDialogo(QWidget *parent);

    // The date printed after "Emissão:"; today unless set.
    void setDataEmissao(const QDate &data) { m_dataEmissao = data; }
    QDate dataEmissao() const { return m_dataEmissao.isValid() ? m_dataEmissao : QDate::currentDate(); }

    // The document's text as it is laid out, for checks and for the status line.
    QString textoCorpo() const;

protected:
    // Fills the body; the document's width is already the page's.
    virtual void montarCorpo(QTextDocument &documento) const = 0;
    // Draws the heading into area (in device pixels) and returns the height it used.
    virtual qreal desenharCabecalho(QPainter &painter, const QRectF &area, int pagina, int paginas) const;
    virtual qreal desenharRodape(QPainter &painter, const QRectF &area, int pagina, int paginas) const;
    virtual QString titulo() const = 0;

    // A table across the page with its title row (bold on grey, repeated on every page) filled, and `linhas`
    // empty rows below it; widths in percent of the page. Text goes in as text, never as markup.
    static QTextTable *inserirTabela(QTextDocument &documento, const QStringList &titulos, const QList<qreal> &larguras,
        int linhas, qreal borda = 0);

    // Height reserved at the top and bottom of each page, in points.
    virtual qreal alturaCabecalho() const { return 60; }
    virtual qreal alturaRodape() const { return 24; }

private:
    QDate m_dataEmissao;
};

} // namespace korva
