#pragma once

#include "PesquisaPorCampo.h"

class QCheckBox;

// What the caller asks of TF_PesquisaGlobal5Report; reset to these defaults after every use.
struct TParametrosPesquisa
{
    QString Sql;
    QVariant ResultField = 1;
    QVariant DefaultField = 2;
    QVariant DefaultOperator = 3;
    // A 0/1 column marking active rows; empty: the column ATIVO when the statement names it.
    QString nomeCampoAtivo;
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    bool EscondeCheckAtivoInativo = false;
};

// Look-up that can choose several rows (a check column SEL) and filter active and inactive rows; inactive rows
// are drawn in red. Created with the module and freed by LibExit.
class TF_PesquisaGlobal5Report : public korva::PesquisaPorCampo
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5Report(QWidget *parent = nullptr);

    TParametrosPesquisa parametrosPesquisa;

    // Shows the rows of parametrosPesquisa.Sql. With multiple selection: the ResultField-th column (counted from
    // 0, SEL being 0) of every marked row, or every column when the list has one row; otherwise every column of
    // the chosen row. Empty on cancel and on failure (which goes to the error window).
    QStringList Open();

    // Opens the statement and sets the window up as Open does, without showing it.
    void prepararParametros();

    QToolButton *B_SelecionarTodos = nullptr;
    QToolButton *B_DesmarcarTodos = nullptr;
    QToolButton *B_InverterSelecao = nullptr;
    QCheckBox *CK_Ativos = nullptr;
    QCheckBox *CK_Inativos = nullptr;

    // The active column of the result, empty when the list has none.
    QString colunaAtivo() const { return m_colunaAtivo; }

public slots:
    void B_SelecionarTodosClick();
    void B_DesmarcarTodosClick();
    void B_InverterSelecaoClick();

protected:
    bool condicoesExtras(QStringList &condicoes) override;
    void ordenarPor(int coluna) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void traduzir();
    void resetarParametros();
    QStringList resultadoEscolhido() const;
    void marcarTodos(int como); // 1 mark, 0 clear, -1 invert
    QVariant estilo(int linha, int role) const;

    QString m_colunaAtivo;
    int m_colunaOrdenada = -1;
    Qt::SortOrder m_ordem = Qt::AscendingOrder;
};
