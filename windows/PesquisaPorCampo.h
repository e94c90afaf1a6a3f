#pragma once

#include "PesquisaBase.h"
#include "PesquisaSql.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace korva {

// The search windows that search one chosen column of the caller's statement with a chosen operator: the
// statement is wrapped as a subquery between the WHERE and ORDER BY marker lines; the search puts its condition
// between them, a title click its ORDER BY after them.
class PesquisaPorCampo : public PesquisaBase
{
    Q_OBJECT
public:
    struct Forma
    {
        QString textoPesquisa; // the search button
        QStringList operadores; // the operator list, in its order, as written in Portuguese
        bool escolheComUmaLinha; // a search that finds one row chooses it
        QString abertura = QStringLiteral("SELECT * FROM (");
        QString fechamento = QStringLiteral(") pesquisa");
    };
    PesquisaPorCampo(const Forma &forma, QWidget *parent = nullptr);

    QComboBox *CB_Campo = nullptr;
    QComboBox *CB_Operador = nullptr;
    QRadioButton *RB_Maiusculas = nullptr;
    QRadioButton *RB_Minusculas = nullptr;
    QRadioButton *RB_Identico = nullptr;
    pgStyle Style = pgWordSearch;

    // Wraps and opens the statement and sets up the panel, as Open does before it shows the window.
    // defaultOperator and defaultField are 1-based; ordem, when given, is a column of the result.
    void preparar(const QString &sql, int resultField, const QString &ordem, pgStyle style, int defaultOperator,
        int defaultField);

    // The ResultField-th column of the row under the cursor; Null when there is none.
    QVariant valorResultado() const;

protected:
    void pesquisar() override;
    void ordenarPor(int coluna) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

    // Conditions a window adds to the user's; false stops the search (the list stays as it was).
    virtual bool condicoesExtras(QStringList &condicoes);

    PesquisaSql::Caixa caixa() const;

private:
    void traduzir();

    Forma m_forma;
    QLabel *m_rotuloCampo = nullptr;
    QLabel *m_rotuloOperador = nullptr;
};

} // namespace korva
