#include "RelatorioInconsistencias.h"

#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace korva {

QString RelatorioInconsistencias::titulo() const
{
    return tr("Relação Inconsistências Contabilização");
}

qreal RelatorioInconsistencias::desenharCabecalho(QPainter &painter, const QRectF &area, int, int) const
{
    const qreal linha = area.height() / 4;
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 12, QFont::Bold));
    painter.drawText(
        QRectF(area.left(), area.top(), area.width(), linha * 1.5), Qt::AlignHCenter | Qt::AlignVCenter, titulo());
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8, QFont::Bold));
    const qreal rotulo = area.width() * 0.1;
    const QRectF empresa(area.left(), area.top() + linha * 1.6, rotulo, linha);
    const QRectF periodo(area.left(), area.top() + linha * 2.5, rotulo, linha);
    painter.drawText(empresa, Qt::AlignLeft | Qt::AlignVCenter, tr("Empresa:"));
    painter.drawText(periodo, Qt::AlignLeft | Qt::AlignVCenter, tr("Período:"));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    painter.drawText(empresa.translated(rotulo, 0).adjusted(0, 0, area.width() - 2 * rotulo, 0),
        Qt::AlignLeft | Qt::AlignVCenter, pplbEmpresa);
    painter.drawText(periodo.translated(rotulo, 0).adjusted(0, 0, area.width() - 2 * rotulo, 0),
        Qt::AlignLeft | Qt::AlignVCenter, pplbPeriodo);
    const qreal base = area.bottom() - 2;
    painter.drawLine(QPointF(area.left(), base), QPointF(area.right(), base));
    return area.height();
}

void RelatorioInconsistencias::montarCorpo(QTextDocument &documento) const
{
    const QStringList titulos { tr("Empresa"), tr("Espécie"), tr("Documento"), tr("Descrição"), tr("Data"),
        tr("Chave") };
    static const QList<qreal> larguras { 8, 10, 12, 44, 12, 14 };

    QTextTable *tabela = inserirTabela(documento, titulos, larguras, int(linhas.size()));
    // Text goes in as text: a description may hold anything, markup included.
    for (int l = 0; l < linhas.size(); ++l) {
        const Linha &linha = linhas.at(l);
        const QStringList valores { linha.empresa, linha.especie, linha.documento, linha.descricao, linha.data,
            linha.chave };
        for (int c = 0; c < valores.size(); ++c)
            tabela->cellAt(l + 1, c).firstCursorPosition().insertText(valores.at(c));
    }
}

} // namespace korva
