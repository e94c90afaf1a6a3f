#pragma once

#include "PesquisaPorCampo.h"

// Look-up of a row of any select statement: the search runs on a chosen column, and a search that finds one
// row chooses it; a title click sorts by that column.
// Created with the module and freed by LibExit.
class TF_PesquisaGlobal5 : public korva::PesquisaPorCampo
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    // Shows the rows of sql; the ResultField-th column (1-based) of the chosen row, or Null on cancel.
    QVariant Open(const QString &sql, int resultField, const QString &ordem, pgStyle style, int defaultOperator,
        int defaultField);
};
