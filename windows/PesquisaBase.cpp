#include "PesquisaBase.h"

#include "ExceptionGuard.h"
#include "ModeloConsulta.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace korva {

namespace {
// The search buttons the windows give their base, translated where the base shows them.
[[maybe_unused]] const char *const textosPesquisa[] = { QT_TRANSLATE_NOOP("korva::PesquisaBase", "&Pesquisar"),
    QT_TRANSLATE_NOOP("korva::PesquisaBase", "&Localizar") };

QToolButton *botao(QToolBar *barra, const QString &nome, QStyle::StandardPixmap icone)
{
    auto *b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setIcon(barra->style()->standardIcon(icone));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    barra->addWidget(b);
    return b;
}

QAction *acao(QWidget *dono, QMenu *menu, const QKeySequence &tecla)
{
    QAction *a = menu->addAction(QString());
    a->setShortcut(tecla);
    a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    dono->addAction(a);
    return a;
}
} // namespace

PesquisaBase::PesquisaBase(const QString &textoPesquisa, QWidget *parent)
    : QDialog(parent)
    , m_textoPesquisa(textoPesquisa)
{
    resize(640, 420);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setAutoFillBackground(true);
    QPalette branco = ToolBar1->palette();
    branco.setColor(QPalette::Window, Qt::white);
    ToolBar1->setPalette(branco);
    B_OK = botao(ToolBar1, QStringLiteral("B_OK"), QStyle::SP_DialogOkButton);
    B_Cancela = botao(ToolBar1, QStringLiteral("B_Cancela"), QStyle::SP_DialogCancelButton);
    B_Pesquisa = botao(ToolBar1, QStringLiteral("B_Pesquisa"), QStyle::SP_FileDialogContentsView);
    B_Tabela = botao(ToolBar1, QStringLiteral("B_Tabela"), QStyle::SP_FileDialogDetailedView);
    // Maintaining the table behind the list is not offered here.
    ToolBar1->actions().last()->setVisible(false);

    Panel_Pesquisa = new QFrame(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    Panel_Pesquisa->setFrameShape(QFrame::StyledPanel);
    m_painel = new QVBoxLayout(Panel_Pesquisa);
    m_painel->setContentsMargins(6, 4, 6, 4);
    E_Pesquisa = new QLineEdit(Panel_Pesquisa);
    E_Pesquisa->setObjectName(QStringLiteral("E_Pesquisa"));

    Query = new ModeloConsulta(this);
    Query->setObjectName(QStringLiteral("Query"));
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(Query);
    m_proxy->setSortRole(Qt::EditRole);
    Grid = new QTableView(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setModel(m_proxy);
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid->verticalHeader()->hide();
    Grid->verticalHeader()->setDefaultSectionSize(Grid->fontMetrics().height() + 6);
    Grid->setWordWrap(false);
    Grid->horizontalHeader()->setStretchLastSection(true);
    Grid->horizontalHeader()->setSectionsClickable(true);
    Grid->horizontalHeader()->setHighlightSections(false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Panel_Pesquisa);
    layout->addWidget(Grid, 1);

    PopupMenuGrid = new QMenu(this);
    PopupMenuGrid->setObjectName(QStringLiteral("PopupMenuGrid"));
    Pesquisar1 = acao(Grid, PopupMenuGrid, QKeySequence(Qt::Key_F3));
    m_ok = acao(Grid, PopupMenuGrid, QKeySequence(Qt::Key_Return));
    QAction *okTeclado = new QAction(Grid);
    okTeclado->setShortcut(QKeySequence(Qt::Key_Enter));
    okTeclado->setShortcutContext(Qt::WidgetShortcut);
    Grid->addAction(okTeclado);
    m_cancela = PopupMenuGrid->addAction(QString());
    m_cancela->setShortcut(QKeySequence(Qt::Key_Escape));
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Grid, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenuGrid->popup(Grid->viewport()->mapToGlobal(at)); });

    PopupMenuPesquisa = new QMenu(this);
    PopupMenuPesquisa->setObjectName(QStringLiteral("PopupMenuPesquisa"));
    m_localizar = acao(Panel_Pesquisa, PopupMenuPesquisa, QKeySequence(Qt::Key_Return));
    QAction *localizarTeclado = new QAction(Panel_Pesquisa);
    localizarTeclado->setShortcut(QKeySequence(Qt::Key_Enter));
    localizarTeclado->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Panel_Pesquisa->addAction(localizarTeclado);
    Panel_Pesquisa->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Panel_Pesquisa, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenuPesquisa->popup(Panel_Pesquisa->mapToGlobal(at)); });

    connect(B_OK, &QToolButton::clicked, this, guarded(this, &PesquisaBase::B_OKClick));
    connect(B_Cancela, &QToolButton::clicked, this, guarded(this, &PesquisaBase::B_CancelaClick));
    connect(B_Pesquisa, &QToolButton::clicked, this, guarded(this, &PesquisaBase::B_PesquisaClick));
    connect(Pesquisar1, &QAction::triggered, this, [this] { guard(this, [this] { focarPesquisa(); }); });
    connect(m_ok, &QAction::triggered, this, guarded(this, &PesquisaBase::B_OKClick));
    connect(okTeclado, &QAction::triggered, this, guarded(this, &PesquisaBase::B_OKClick));
    connect(m_cancela, &QAction::triggered, this, guarded(this, &PesquisaBase::B_CancelaClick));
    auto localizarEIr = [this] {
        guard(this, [this] {
            if (E_Pesquisa->text().isEmpty())
                return;
            B_PesquisaClick();
            if (isVisible())
                focarGrade();
        });
    };
    connect(m_localizar, &QAction::triggered, this, localizarEIr);
    connect(localizarTeclado, &QAction::triggered, this, localizarEIr);
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this] { guard(this, [this] { GridDblClick(); }); });
    connect(Grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
        [this](int secao) { guard(this, [this, secao] { ordenarPor(Query->colunaDaGrade(secao)); }); });
    connect(E_Pesquisa, &QLineEdit::textChanged, this, guarded(this, &PesquisaBase::E_PesquisaChange));
    E_PesquisaChange();
    traduzir();
}

void PesquisaBase::traduzir()
{
    setWindowTitle(tr("Pesquisa "));
    B_OK->setText(tr("&OK"));
    B_Cancela->setText(tr("&Cancela"));
    const QString pesquisa = tr(m_textoPesquisa.toUtf8().constData());
    B_Pesquisa->setText(pesquisa);
    B_Tabela->setText(tr("&Tabela"));
    Pesquisar1->setText(QString(pesquisa).remove(QLatin1Char('&')));
    m_ok->setText(tr("OK"));
    m_cancela->setText(tr("Cancela"));
    m_localizar->setText(tr("Localizar"));
}

void PesquisaBase::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

int PesquisaBase::linhaAtual() const
{
    const QModelIndex atual = Grid->currentIndex();
    return atual.isValid() ? m_proxy->mapToSource(atual).row() : -1;
}

void PesquisaBase::setLinhaAtual(int linha)
{
    const QModelIndex origem = Query->index(linha, 0);
    const QModelIndex naGrade = origem.isValid() ? m_proxy->mapFromSource(origem) : QModelIndex();
    Grid->setCurrentIndex(naGrade);
    if (naGrade.isValid())
        Grid->selectRow(naGrade.row());
}

void PesquisaBase::B_OKClick()
{
    done(QDialog::Accepted);
}

void PesquisaBase::B_CancelaClick()
{
    done(QDialog::Rejected);
}

void PesquisaBase::B_PesquisaClick()
{
    pesquisar();
}

void PesquisaBase::GridDblClick()
{
    B_OKClick();
}

void PesquisaBase::E_PesquisaChange()
{
    B_Pesquisa->setEnabled(!E_Pesquisa->text().isEmpty());
}

void PesquisaBase::abrirConsulta()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        Query->abrir();
    } catch (...) {
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    for (int c = 0; c < Query->columnCount(); ++c) {
        const QString nome = Query->colunas().value(Query->colunaDaGrade(c));
        Grid->setColumnHidden(c, nome.toUpper() == QLatin1String("ROWID"));
    }
    if (Grid->horizontalHeader()->sectionResizeMode(0) == QHeaderView::Interactive) {
        Grid->resizeColumnsToContents();
        for (int c = 0; c < Query->columnCount(); ++c)
            Grid->setColumnWidth(c, qMin(Grid->columnWidth(c), 320));
    }
    if (Query->linhas() > 0)
        setLinhaAtual(0);
}

void PesquisaBase::focarGrade()
{
    Grid->setFocus(Qt::OtherFocusReason);
}

void PesquisaBase::focarPesquisa()
{
    if (!Panel_Pesquisa->isVisible())
        return;
    E_Pesquisa->setFocus(Qt::OtherFocusReason);
    E_Pesquisa->selectAll();
}

} // namespace korva
