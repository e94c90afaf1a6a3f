#pragma once

#include "CatalogoErros.h"
#include "Relatorio.h"

#include <QDateTime>
#include <QImage>
#include <QList>

#include <functional>

namespace korva::station {

// "Tabela de Erros do PLC / ERP": every listed error code with its description and how the conveyor's string
// looks for it, on letter paper, the company logo in the heading.
class RelatorioTabelaErros : public Relatorio
{
    Q_DECLARE_TR_FUNCTIONS(korva::station::RelatorioTabelaErros)

public:
    // The rows to print (the window's error list).
    QList<Erros::LinhaTabelaErros> linhas;

    // Where the logo comes from; the company's logo unless a caller sets another source.
    std::function<QImage()> carregarLogotipo;

    // Letter paper, the logo loaded once, then the pages.
    void imprimir(QPrinter *printer) override;

    // Before the first print: loads the logo, once; a logo that cannot be loaded leaves the heading without it.
    void ppRListErrorBeforePrint();
    bool logotipoCarregado() const { return m_ppImage2Tag == 1; }
    const QImage &ppImage2() const { return m_ppImage2; }

protected:
    QString titulo() const override;
    void montarCorpo(QTextDocument &documento) const override;
    qreal desenharCabecalho(QPainter &painter, const QRectF &area, int pagina, int paginas) const override;
    qreal desenharRodape(QPainter &painter, const QRectF &area, int pagina, int paginas) const override;
    qreal alturaCabecalho() const override { return 70; }

private:
    QImage m_ppImage2;
    int m_ppImage2Tag = 0;
    QDateTime m_emissao;
};

} // namespace korva::station
