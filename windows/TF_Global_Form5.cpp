#include "TF_Global_Form5.h"

#include <QFrame>
#include <QToolBar>
#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent)
{
    // A placeholder that each window replaces with its own title.
    setWindowTitle(tr("<Inserir um Título>"));

    Panel_ToolBar = new QFrame(this);
    Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    Panel_ToolBar->setAutoFillBackground(true);
    QPalette branco = Panel_ToolBar->palette();
    branco.setColor(QPalette::Window, Qt::white);
    Panel_ToolBar->setPalette(branco);

    Panel_TopToolBar = new QFrame(Panel_ToolBar);
    Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    Panel_TopToolBar->setFixedHeight(2);
    ToolBar1 = new QToolBar(Panel_ToolBar);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->setPalette(branco);
    Panel_Separator_1 = new QFrame(Panel_ToolBar);
    Panel_Separator_1->setObjectName(QStringLiteral("Panel_Separator_1"));
    Panel_Separator_1->setFixedHeight(2);

    auto *barra = new QVBoxLayout(Panel_ToolBar);
    barra->setContentsMargins(0, 0, 0, 0);
    barra->setSpacing(0);
    barra->addWidget(Panel_TopToolBar);
    barra->addWidget(ToolBar1);
    barra->addWidget(Panel_Separator_1);

    Bevel_Panel = new QFrame(this);
    Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    Bevel_Panel->setFrameShape(QFrame::HLine);
    Bevel_Panel->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel_ToolBar);
    layout->addWidget(Bevel_Panel);
    m_corpo = new QVBoxLayout;
    m_corpo->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(m_corpo, 1);
}
