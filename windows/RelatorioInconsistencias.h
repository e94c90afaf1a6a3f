#pragma once

#include "Relatorio.h"

#include <QList>
#include <QString>

namespace korva {

// "Relação Inconsistências Contabilização": every recorded inconsistency with its whole description.
class RelatorioInconsistencias : public Relatorio
{
    Q_DECLARE_TR_FUNCTIONS(korva::RelatorioInconsistencias)

public:
    struct Linha
    {
        QString empresa;
        QString especie;
        QString documento;
        QString descricao;
        QString data;
        QString chave;
    };

    QList<Linha> linhas;
    QString pplbEmpresa;
    QString pplbPeriodo;

protected:
    QString titulo() const override;
    void montarCorpo(QTextDocument &documento) const override;
    qreal desenharCabecalho(QPainter &painter, const QRectF &area, int pagina, int paginas) const override;
    qreal alturaCabecalho() const override { return 62; }
};

} // namespace korva
