#include "TF_Preview.h"

#include "ExceptionGuard.h"
#include "Relatorio.h"
#include "TNumEdit.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPageSize>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The zoom list: three named zooms, then the percentages, which need no translation.
const char *const zoomsNomeados[] = { QT_TRANSLATE_NOOP("TF_Preview", "Largura da Página"),
    QT_TRANSLATE_NOOP("TF_Preview", "Página Inteira"), QT_TRANSLATE_NOOP("TF_Preview", "Tamanho Normal") };
const QStringList percentuais { QStringLiteral("10%"), QStringLiteral("25%"), QStringLiteral("50%"),
    QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%") };

QToolButton *botao(QToolBar *barra, const QString &nome, bool comTexto, const QIcon &icone)
{
    auto *b = new QToolButton(barra);
    b->setObjectName(nome);
    b->setIcon(icone);
    b->setToolButtonStyle(comTexto ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    barra->addWidget(b);
    return b;
}
} // namespace

TF_Preview::TF_Preview(QWidget *parent)
    : QDialog(parent,
        Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowCloseButtonHint)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("F_Preview"));
    m_printer->setPageSize(QPageSize(QPageSize::A4));

    auto *barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("ToolBar1"));
    B_Sair = botao(barra, QStringLiteral("B_Sair"), true, style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Imprime = botao(barra, QStringLiteral("B_Imprime"), true, QIcon::fromTheme(QStringLiteral("document-print")));
    barra->addSeparator();
    SpeedButton3
        = botao(barra, QStringLiteral("SpeedButton3"), false, style()->standardIcon(QStyle::SP_MediaSkipBackward));
    SpeedButton4
        = botao(barra, QStringLiteral("SpeedButton4"), false, style()->standardIcon(QStyle::SP_MediaSeekBackward));
    SpeedButton5
        = botao(barra, QStringLiteral("SpeedButton5"), false, style()->standardIcon(QStyle::SP_MediaSeekForward));
    SpeedButton6
        = botao(barra, QStringLiteral("SpeedButton6"), false, style()->standardIcon(QStyle::SP_MediaSkipForward));
    barra->addSeparator();
    m_rotuloPaginacao = new QLabel(barra);
    barra->addWidget(m_rotuloPaginacao);
    NumEdit1 = new TNumEdit(barra);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setDecimals(0);
    NumEdit1->setShowSeparator(true);
    NumEdit1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    NumEdit1->setValue(1);
    NumEdit1->setFixedWidth(70);
    NumEdit1->installEventFilter(this);
    barra->addWidget(NumEdit1);
    barra->addSeparator();
    m_rotuloZoom = new QLabel(barra);
    barra->addWidget(m_rotuloZoom);
    AdrockComboBox1 = new QComboBox(barra);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    for (const char *nome : zoomsNomeados)
        AdrockComboBox1->addItem(QString::fromUtf8(nome));
    AdrockComboBox1->addItems(percentuais);
    barra->addWidget(AdrockComboBox1);

    ppViewer1 = new QPrintPreviewWidget(m_printer.get(), this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
    ppViewer1->setViewMode(QPrintPreviewWidget::SinglePageView);

    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(barra);
    layout->addWidget(ppViewer1, 1);
    layout->addWidget(L_Status);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto item = [this](const QKeySequence &tecla, auto &&acao) {
        QAction *a = PopupMenu1->addAction(QString());
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, acao] { korva::guard(this, acao); });
        return a;
    };
    m_imprime = item(QKeySequence(Qt::CTRL | Qt::Key_P), [this] { B_ImprimeClick(); });
    m_irParaPagina = item(QKeySequence(Qt::CTRL | Qt::Key_G), [this] {
        NumEdit1->setFocus(Qt::ShortcutFocusReason);
        NumEdit1->selectAll();
    });
    m_zoom = item(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] {
        AdrockComboBox1->setFocus(Qt::ShortcutFocusReason);
        AdrockComboBox1->showPopup();
    });
    m_sair = item(QKeySequence(Qt::Key_Escape), [this] { B_SairClick(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(mapToGlobal(at)); });

    connect(B_Sair, &QToolButton::clicked, this, korva::guarded(this, &TF_Preview::B_SairClick));
    connect(B_Imprime, &QToolButton::clicked, this, korva::guarded(this, &TF_Preview::B_ImprimeClick));
    connect(SpeedButton3, &QToolButton::clicked, this, korva::guarded(this, &TF_Preview::SpeedButton3Click));
    connect(SpeedButton4, &QToolButton::clicked, this, korva::guarded(this, &TF_Preview::SpeedButton4Click));
    connect(SpeedButton5, &QToolButton::clicked, this, korva::guarded(this, &TF_Preview::SpeedButton5Click));
    connect(SpeedButton6, &QToolButton::clicked, this, korva::guarded(this, &TF_Preview::SpeedButton6Click));
    connect(AdrockComboBox1, &QComboBox::activated, this, korva::guarded(this, &TF_Preview::AdrockComboBox1Change));
    connect(NumEdit1, &QLineEdit::returnPressed, this, korva::guarded(this, &TF_Preview::NumEdit1Exit));
    connect(ppViewer1, &QPrintPreviewWidget::paintRequested, this,
        [this](QPrinter *printer) { korva::guard(this, [&] { produzir(printer); }); });
    connect(
        ppViewer1, &QPrintPreviewWidget::previewChanged, this, korva::guarded(this, &TF_Preview::ppViewer1PageChange));
    traduzir();
}

void TF_Preview::traduzir()
{
    setWindowTitle(tr("Visualização"));
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a janela"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    SpeedButton3->setToolTip(tr("Primeira página"));
    SpeedButton4->setToolTip(tr("Página anterior"));
    SpeedButton5->setToolTip(tr("Próxima página"));
    SpeedButton6->setToolTip(tr("Última página"));
    m_rotuloPaginacao->setText(tr("Paginação"));
    NumEdit1->setToolTip(tr("Ir para a página ..."));
    m_rotuloZoom->setText(tr("Zoom"));
    for (int i = 0; i < int(std::size(zoomsNomeados)); ++i)
        AdrockComboBox1->setItemText(i, tr(zoomsNomeados[i]));
    m_imprime->setText(tr("Imprime"));
    m_irParaPagina->setText(tr("Ir para página ..."));
    m_zoom->setText(tr("Zoom"));
    m_sair->setText(tr("Sair"));
    mostrarPagina();
}

void TF_Preview::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

TF_Preview::~TF_Preview() = default;

void TF_Preview::Execute(korva::Relatorio &relatorio)
{
    m_relatorio = &relatorio;
    setWindowState(windowState() | Qt::WindowMaximized);
    exec();
    m_relatorio = nullptr;
}

int TF_Preview::paginaAtual() const
{
    return ppViewer1->currentPage();
}

int TF_Preview::paginas() const
{
    return ppViewer1->pageCount();
}

QGraphicsView *TF_Preview::vista() const
{
    return ppViewer1->findChild<QGraphicsView *>();
}

void TF_Preview::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    korva::guard(this, [this] { FormShow(); });
}

void TF_Preview::hideEvent(QHideEvent *event)
{
    // The next showing produces the report again.
    Executed = false;
    QDialog::hideEvent(event);
}

void TF_Preview::FormShow()
{
    const QSignalBlocker semZoom(AdrockComboBox1);
    AdrockComboBox1->setCurrentIndex(0);
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

// The viewer asks for the pages when it first shows and when produzir() asks it to; each time the report is drawn
// afresh onto its printer.
void TF_Preview::produzir(QPrinter *printer)
{
    if (!m_relatorio)
        return;
    Executed = true;
    ppViewer1StatusChange(tr("Gerando relatório..."));
    m_relatorio->imprimir(printer);
    emit relatorioProduzido();
}

void TF_Preview::NumEdit1Enter()
{
    if (!Executed) {
        ppViewer1->updatePreview();
        Executed = true;
    }
}

void TF_Preview::NumEdit1Exit()
{
    irParaPagina(int(NumEdit1->Value()));
}

void TF_Preview::irParaPagina(int pagina)
{
    if (paginas() == 0)
        return;
    ppViewer1->setCurrentPage(qBound(1, pagina, paginas()));
    ppViewer1PageChange();
}

void TF_Preview::ppViewer1PageChange()
{
    if (!NumEdit1->hasFocus() || NumEdit1->Value() != paginaAtual())
        NumEdit1->setValue(paginaAtual());
    if (NumEdit1->hasFocus())
        NumEdit1->selectAll();
    mostrarPagina();
}

void TF_Preview::mostrarPagina()
{
    if (paginas() > 0)
        ppViewer1StatusChange(tr("Página %1 de %2").arg(paginaAtual()).arg(paginas()));
}

void TF_Preview::ppViewer1StatusChange(const QString &status)
{
    L_Status->setText(status);
}

void TF_Preview::B_SairClick()
{
    close();
}

void TF_Preview::B_ImprimeClick()
{
    if (m_relatorio)
        m_relatorio->imprimirComDialogo(this);
}

void TF_Preview::SpeedButton3Click()
{
    irParaPagina(1);
}

void TF_Preview::SpeedButton4Click()
{
    irParaPagina(paginaAtual() - 1);
}

void TF_Preview::SpeedButton5Click()
{
    irParaPagina(paginaAtual() + 1);
}

void TF_Preview::SpeedButton6Click()
{
    irParaPagina(paginas());
}

void TF_Preview::AdrockComboBox1Change(int indice)
{
    switch (indice) {
    case 0:
        ppViewer1->setZoomMode(QPrintPreviewWidget::FitToWidth);
        break;
    case 1:
        ppViewer1->setZoomMode(QPrintPreviewWidget::FitInView);
        break;
    case 2:
        ppViewer1->setZoomFactor(1.0);
        break;
    default: {
        QString percentual = AdrockComboBox1->itemText(indice);
        percentual.chop(1);
        ppViewer1->setZoomFactor(percentual.toDouble() / 100.0);
        break;
    }
    }
    NumEdit1->setFocus(Qt::OtherFocusReason);
}

bool TF_Preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == NumEdit1) {
        if (event->type() == QEvent::FocusIn) {
            korva::guard(this, [this] { NumEdit1Enter(); });
        } else if (event->type() == QEvent::FocusOut) {
            const auto motivo = static_cast<QFocusEvent *>(event)->reason();
            if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
                korva::guard(this, [this] { NumEdit1Exit(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto *tecla = static_cast<QKeyEvent *>(event);
            bool tratada = false;
            korva::guard(this, [&] { tratada = NumEdit1KeyDown(tecla->key(), tecla->modifiers()); });
            if (tratada)
                return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The page keys move through the report from the page edit, so that the hands stay on the keyboard.
bool TF_Preview::NumEdit1KeyDown(int tecla, Qt::KeyboardModifiers modificadores)
{
    const bool ctrl = modificadores & Qt::ControlModifier;
    const int atual = paginaAtual();
    switch (tecla) {
    case Qt::Key_PageUp:
        if (atual > 1 && topoVisivel(atual))
            mostrarFundo(atual - 1);
        else
            rolar(Qt::Vertical, -10);
        return true;
    case Qt::Key_PageDown:
        if (atual < paginas() && fundoVisivel(atual))
            mostrarTopo(atual + 1);
        else
            rolar(Qt::Vertical, 10);
        return true;
    case Qt::Key_Home:
        if (ctrl)
            irParaPagina(1);
        else
            mostrarTopo(atual);
        return true;
    case Qt::Key_End:
        if (ctrl)
            irParaPagina(paginas());
        else
            mostrarFundo(atual);
        return true;
    case Qt::Key_Up:
        rolar(Qt::Vertical, -1);
        return true;
    case Qt::Key_Down:
        rolar(Qt::Vertical, 1);
        return true;
    case Qt::Key_Left:
        rolar(Qt::Horizontal, -1);
        return true;
    case Qt::Key_Right:
        rolar(Qt::Horizontal, 1);
        return true;
    default:
        return false;
    }
}

// The viewer lays the pages out one under the other in its scene; page n is the n-th from the top.
QRectF TF_Preview::retanguloPagina(int pagina) const
{
    QGraphicsView *view = vista();
    if (!view || !view->scene())
        return {};
    QList<QRectF> paginasNaCena;
    const QList<QGraphicsItem *> itens = view->scene()->items();
    for (const QGraphicsItem *item : itens) {
        if (!item->parentItem())
            paginasNaCena.append(item->sceneBoundingRect());
    }
    std::sort(
        paginasNaCena.begin(), paginasNaCena.end(), [](const QRectF &a, const QRectF &b) { return a.top() < b.top(); });
    return paginasNaCena.value(pagina - 1);
}

// Measured on the screen: a page edge within a couple of pixels of the view's edge counts as reached.
bool TF_Preview::topoVisivel(int pagina) const
{
    const QRectF retangulo = retanguloPagina(pagina);
    return !retangulo.isNull() && vista()->mapFromScene(retangulo.topLeft()).y() >= -2;
}

bool TF_Preview::fundoVisivel(int pagina) const
{
    const QRectF retangulo = retanguloPagina(pagina);
    return !retangulo.isNull()
        && vista()->mapFromScene(retangulo.bottomLeft()).y() <= vista()->viewport()->height() + 2;
}

void TF_Preview::rolar(Qt::Orientation orientacao, int passos)
{
    QGraphicsView *view = vista();
    if (!view)
        return;
    QScrollBar *barra = orientacao == Qt::Vertical ? view->verticalScrollBar() : view->horizontalScrollBar();
    barra->setValue(barra->value() + passos * barra->singleStep());
}

void TF_Preview::mostrarTopo(int pagina)
{
    QGraphicsView *view = vista();
    const QRectF retangulo = retanguloPagina(pagina);
    if (!view || retangulo.isNull())
        return;
    const QRectF visivel = view->mapToScene(view->viewport()->rect()).boundingRect();
    view->centerOn(visivel.center().x(), retangulo.top() + visivel.height() / 2);
}

void TF_Preview::mostrarFundo(int pagina)
{
    QGraphicsView *view = vista();
    const QRectF retangulo = retanguloPagina(pagina);
    if (!view || retangulo.isNull())
        return;
    const QRectF visivel = view->mapToScene(view->viewport()->rect()).boundingRect();
    view->centerOn(visivel.center().x(), retangulo.bottom() - visivel.height() / 2);
}
