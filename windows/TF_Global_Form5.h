#pragma once

#include <QDialog>

class QFrame;
class QToolBar;
class QVBoxLayout;

// The family's window frame: the white tool bar panel on top, its bottom line, and the body below it.
class TF_Global_Form5 : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget *parent = nullptr);

    QFrame *Panel_ToolBar = nullptr;
    QFrame *Panel_TopToolBar = nullptr;
    QToolBar *ToolBar1 = nullptr;
    QFrame *Panel_Separator_1 = nullptr;
    QFrame *Bevel_Panel = nullptr;

protected:
    // Where a derived window puts its controls.
    QVBoxLayout *corpo() const { return m_corpo; }

private:
    QVBoxLayout *m_corpo = nullptr;
};
