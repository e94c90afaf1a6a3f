#pragma once

#include <QDialog>
#include <QVariant>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QSortFilterProxyModel;
class QTableView;
class QToolBar;
class QToolButton;
class QVBoxLayout;

namespace korva {
class ModeloConsulta;
}

enum pgStyle { pgSingle, pgWordSearch };

namespace korva {

// What the four search windows share: the white tool bar (OK, Cancela, the search button and the hidden Tabela),
// the search panel above a read-only grid on the query, the grid's pop-up menu (search F3, OK Enter, Cancela Esc),
// the wait cursor while the query runs and the chosen row.
class PesquisaBase : public QDialog
{
    Q_OBJECT
public:
    // textoPesquisa: the search button's caption as written in Portuguese; it is translated like the others.
    explicit PesquisaBase(const QString &textoPesquisa, QWidget *parent = nullptr);

    int ResultField = 1;
    bool WordSearch = true;
    QWidget *TableForm = nullptr;

    ModeloConsulta *Query = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QToolButton *B_OK = nullptr;
    QToolButton *B_Cancela = nullptr;
    QToolButton *B_Pesquisa = nullptr;
    QToolButton *B_Tabela = nullptr;
    QFrame *Panel_Pesquisa = nullptr;
    QLineEdit *E_Pesquisa = nullptr;
    QTableView *Grid = nullptr;
    QMenu *PopupMenuGrid = nullptr;
    QMenu *PopupMenuPesquisa = nullptr;
    QAction *Pesquisar1 = nullptr;

    // The row under the grid's cursor, as a row of Query; -1 when there is none.
    int linhaAtual() const;
    void setLinhaAtual(int linha);

public slots:
    void B_OKClick();
    void B_CancelaClick();
    void B_PesquisaClick();
    void GridDblClick();
    void E_PesquisaChange();

protected:
    // The search the window runs for the button, Enter in the text and the panel's menu.
    virtual void pesquisar() = 0;
    // A title click on a column of the result.
    virtual void ordenarPor(int coluna) = 0;

    // Runs the query with the wait cursor, then hides ROWID columns.
    void abrirConsulta();
    // Where a window puts the controls of its search panel.
    QVBoxLayout *painel() const { return m_painel; }
    QSortFilterProxyModel *proxy() const { return m_proxy; }
    void focarGrade();
    void focarPesquisa();
    void changeEvent(QEvent *event) override;

private:
    void traduzir();

    QString m_textoPesquisa;
    QAction *m_ok = nullptr;
    QAction *m_cancela = nullptr;
    QAction *m_localizar = nullptr;
    QVBoxLayout *m_painel = nullptr;
    QSortFilterProxyModel *m_proxy = nullptr;
};

} // namespace korva
