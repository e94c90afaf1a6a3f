#pragma once

#include <QDialog>

// Shared look-up window of the module's family of windows, created with the module and freed by LibExit.
class TF_PesquisaGlobal5Report : public QDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);
};
