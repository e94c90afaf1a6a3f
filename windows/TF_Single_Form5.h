#pragma once

#include "TF_Global_Form5.h"

class QAction;
class QMenu;
class QToolButton;

// Base of the module's ordinary windows: "&Sair" on the tool bar, Esc closes, and Enter moves to the next field
// the way the plant's operators type (it is not the key that closes the window). In a grid Enter moves to the
// next column; a memo keeps its Enter for new lines.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);
    ~TF_Single_Form5() override;

    QToolButton *B_Sair = nullptr;
    QMenu *PopupMenu1 = nullptr;
    QAction *Sair1 = nullptr;

public slots:
    void B_SairClick();
    void Sair1Click();

protected:
    // Every key of the window passes here before the control that has the focus.
    bool FormKeyPress(QWidget *controle, QKeyEvent *event);
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void traduzir();
};
