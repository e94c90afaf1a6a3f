#pragma once

#include <QImage>
#include <QWidget>

namespace korva::station {

// The last label's picture, fitted to the panel with its proportions kept; empty until a label is printed.
class QuadroEtiqueta : public QWidget
{
    Q_OBJECT
public:
    explicit QuadroEtiqueta(QWidget *parent = nullptr);

    const QImage &imagem() const { return m_imagem; }
    void mostrar(const QImage &imagem);

    QSize sizeHint() const override { return { 320, 240 }; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_imagem;
};

} // namespace korva::station
