#include "RelatorioTabelaErros.h"

#include "CommonRoutines.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace korva::station {

void RelatorioTabelaErros::imprimir(QPrinter *printer)
{
    printer->setPageSize(QPageSize(QPageSize::Letter));
    ppRListErrorBeforePrint();
    m_emissao = QDateTime::currentDateTime();
    Relatorio::imprimir(printer);
}

void RelatorioTabelaErros::ppRListErrorBeforePrint()
{
    if (m_ppImage2Tag != 0)
        return;
    m_ppImage2Tag = 1;
    try {
        m_ppImage2 = carregarLogotipo ? carregarLogotipo() : db::LogotipoEmpresa();
    } catch (const std::exception &) {
        // The table prints without the logo.
        m_ppImage2 = QImage();
    }
}

QString RelatorioTabelaErros::titulo() const
{
    return tr("Tabela de Erros do PLC / ERP");
}

qreal RelatorioTabelaErros::desenharCabecalho(QPainter &painter, const QRectF &area, int, int) const
{
    const qreal margem = area.height() * 0.08;
    if (!m_ppImage2.isNull()) {
        const QSizeF espaco(area.width() * 0.2, area.height() - 2 * margem);
        const QSizeF tamanho = QSizeF(m_ppImage2.size()).scaled(espaco, Qt::KeepAspectRatio);
        painter.drawImage(QRectF(QPointF(area.left(), area.top() + margem), tamanho), m_ppImage2);
    }
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 13, QFont::Bold));
    painter.drawText(area, Qt::AlignCenter, titulo());
    const qreal base = area.bottom() - 1;
    painter.drawLine(QPointF(area.left(), base), QPointF(area.right(), base));
    return area.height();
}

qreal RelatorioTabelaErros::desenharRodape(QPainter &painter, const QRectF &area, int pagina, int paginas) const
{
    painter.drawLine(area.topLeft(), area.topRight());
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 7));
    const QRectF texto = area.adjusted(0, 2, 0, 0);
    painter.drawText(
        texto, Qt::AlignLeft | Qt::AlignVCenter, m_emissao.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
    painter.drawText(texto, Qt::AlignRight | Qt::AlignVCenter, tr("Página %1 de %2").arg(pagina).arg(paginas));
    return area.height();
}

void RelatorioTabelaErros::montarCorpo(QTextDocument &documento) const
{
    QTextTable *tabela = inserirTabela(documento, { tr("Código DataMatrix"), tr("Descrição do Erro"), QString() },
        { 18, 40, 42 }, int(linhas.size()), 0.5);
    QTextCharFormat negrito;
    negrito.setFontWeight(QFont::Bold);
    QTextCharFormat exemplo;
    exemplo.setFontFamilies({ QStringLiteral("DejaVu Sans Mono") });
    exemplo.setFontPointSize(6.5);
    for (int l = 0; l < linhas.size(); ++l) {
        const Erros::LinhaTabelaErros &linha = linhas.at(l);
        tabela->cellAt(l + 1, 0).firstCursorPosition().insertText(linha.CODIGO, negrito);
        tabela->cellAt(l + 1, 1).firstCursorPosition().insertText(linha.DESCRICAO);
        if (!linha.LABEL1.isEmpty() || !linha.LABEL2.isEmpty()) {
            QTextCursor rotulos = tabela->cellAt(l + 1, 2).firstCursorPosition();
            rotulos.insertText(linha.LABEL1, exemplo);
            rotulos.insertBlock();
            rotulos.insertText(linha.LABEL2, exemplo);
        }
    }
}

} // namespace korva::station
