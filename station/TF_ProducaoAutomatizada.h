#pragma once

#include <QDialog>

// The station window of one production line.
class TF_ProducaoAutomatizada : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ProducaoAutomatizada(QWidget *parent = nullptr);
};
