#include "TF_Single_Form5.h"

#include "ExceptionGuard.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget *parent)
    : TF_Global_Form5(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    B_Sair = new QToolButton(ToolBar1);
    B_Sair->setObjectName(QStringLiteral("B_Sair"));
    B_Sair->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    B_Sair->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->addWidget(B_Sair);
    connect(B_Sair, &QToolButton::clicked, this, korva::guarded(this, &TF_Single_Form5::B_SairClick));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sair1 = PopupMenu1->addAction(QString());
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(QKeySequence(Qt::Key_Escape));
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    connect(Sair1, &QAction::triggered, this, [this] { korva::guard(this, [this] { Sair1Click(); }); });

    qApp->installEventFilter(this);
    traduzir();
}

void TF_Single_Form5::traduzir()
{
    B_Sair->setText(tr("&Sair"));
    B_Sair->setToolTip(tr("Fechar a tela"));
    Sair1->setText(tr("&Sair"));
}

void TF_Single_Form5::changeEvent(QEvent *event)
{
    TF_Global_Form5::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

TF_Single_Form5::~TF_Single_Form5()
{
    qApp->removeEventFilter(this);
}

void TF_Single_Form5::B_SairClick()
{
    close();
}

void TF_Single_Form5::Sair1Click()
{
    B_Sair->click();
}

bool TF_Single_Form5::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()) {
        auto *controle = static_cast<QWidget *>(watched);
        if (controle->window() == this) {
            bool consumida = false;
            korva::guard(this, [&] { consumida = FormKeyPress(controle, static_cast<QKeyEvent *>(event)); });
            if (consumida)
                return true;
        }
    }
    return TF_Global_Form5::eventFilter(watched, event);
}

bool TF_Single_Form5::FormKeyPress(QWidget *controle, QKeyEvent *event)
{
    if ((event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    if (qobject_cast<QPlainTextEdit *>(controle) || qobject_cast<QTextEdit *>(controle))
        return false;
    if (auto *grade = qobject_cast<QAbstractItemView *>(controle)) {
        const QModelIndex atual = grade->currentIndex();
        const int colunas = grade->model() ? grade->model()->columnCount(atual.parent()) : 0;
        if (atual.isValid() && colunas > 0)
            grade->setCurrentIndex(atual.sibling(atual.row(), (atual.column() + 1) % colunas));
        return true;
    }
    focusNextChild();
    return true;
}
