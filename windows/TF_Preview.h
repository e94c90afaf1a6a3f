#pragma once

#include <QDialog>

#include <memory>

class QAction;
class QComboBox;
class QGraphicsView;
class QLabel;
class QMenu;
class QPrintPreviewWidget;
class QPrinter;
class QToolButton;
class TNumEdit;

namespace korva {
class Relatorio;
}

// The report preview: the report page by page, with zoom, navigation, a page edit and printing.
// The caller creates the window, calls Execute and releases the window afterwards.
class TF_Preview : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Preview(QWidget *parent = nullptr);
    ~TF_Preview() override;

    // Shows the report modally.
    void Execute(korva::Relatorio &relatorio);
    // The report the preview draws, without showing it (pictures, embedding).
    void setRelatorio(korva::Relatorio *relatorio) { m_relatorio = relatorio; }

    // The report has been produced for this showing.
    bool Executed = false;

    int paginaAtual() const;
    int paginas() const;
    QGraphicsView *vista() const;

    QPrintPreviewWidget *ppViewer1 = nullptr;
    QToolButton *B_Sair = nullptr;
    QToolButton *B_Imprime = nullptr;
    QToolButton *SpeedButton3 = nullptr;
    QToolButton *SpeedButton4 = nullptr;
    QToolButton *SpeedButton5 = nullptr;
    QToolButton *SpeedButton6 = nullptr;
    TNumEdit *NumEdit1 = nullptr;
    QComboBox *AdrockComboBox1 = nullptr;
    QLabel *L_Status = nullptr;
    QMenu *PopupMenu1 = nullptr;

signals:
    // Each time the report is drawn onto the viewer.
    void relatorioProduzido();

public slots:
    void FormShow();
    void B_SairClick();
    void B_ImprimeClick();
    void SpeedButton3Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void AdrockComboBox1Change(int indice);
    void NumEdit1Enter();
    void NumEdit1Exit();
    void ppViewer1PageChange();
    void ppViewer1StatusChange(const QString &status);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void traduzir();
    void mostrarPagina();
    void produzir(QPrinter *printer);
    bool NumEdit1KeyDown(int tecla, Qt::KeyboardModifiers modificadores);
    void irParaPagina(int pagina);
    QRectF retanguloPagina(int pagina) const;
    bool topoVisivel(int pagina) const;
    bool fundoVisivel(int pagina) const;
    void rolar(Qt::Orientation orientacao, int passos);
    void mostrarTopo(int pagina);
    void mostrarFundo(int pagina);

    QLabel *m_rotuloPaginacao = nullptr;
    QLabel *m_rotuloZoom = nullptr;
    QAction *m_imprime = nullptr;
    QAction *m_irParaPagina = nullptr;
    QAction *m_zoom = nullptr;
    QAction *m_sair = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    korva::Relatorio *m_relatorio = nullptr;
};
