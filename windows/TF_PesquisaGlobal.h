#pragma once

#include "PesquisaBase.h"

#include <QVariantList>

class QRadioButton;

// Look-up on a statement the caller puts into Query with the text parameter :WordSearch, which the window fills
// from the search text (upper case, with wildcards by the chosen mode). A title click sorts by that column,
// ascending and then descending. Created with the module and freed by LibExit.
class TF_PesquisaGlobal : public korva::PesquisaBase
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget *parent = nullptr);

    QRadioButton *RB_Conteudo = nullptr;
    QRadioButton *RB_Iniciado = nullptr;
    QRadioButton *RB_Finalizado = nullptr;

    // Every column of the chosen row.
    QVariantList Results;

    // Shows the rows; the ResultField-th column (1-based) of the chosen row, or Null on cancel.
    QVariant Open();
    // A column (1-based) of the chosen row.
    QVariant GetResults(int coluna) const { return Results.value(coluna - 1); }

    // The value :WordSearch gets for the text typed.
    QString valorWordSearch() const;

public slots:
    void FormShow();

protected:
    void pesquisar() override;
    void ordenarPor(int coluna) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void preencherParametro();
    void traduzir();
};
