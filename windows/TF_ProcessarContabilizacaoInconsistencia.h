#pragma once

#include "RelatorioInconsistencias.h"
#include "TF_Single_Form5.h"

class QLabel;
class QTableView;
class QToolButton;

namespace korva {
class ModeloConsulta;
}

// The accounting inconsistencies the server recorded for the session, shown when an online posting fails, and
// their report.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    // Reads the company and the period of the heading from the server.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    // Closes and reopens the inconsistency query; true when it holds rows.
    bool reabrirConsulta();

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    korva::ModeloConsulta *Q_Inconsistencia = nullptr;
    QTableView *cxGrid1 = nullptr;
    QLabel *rodapeTotal = nullptr;
    QToolButton *B_Imprime = nullptr;

    // The report of the rows the query holds, with its heading filled.
    korva::RelatorioInconsistencias Relatorio() const;

public slots:
    void FormCreate();
    void B_ImprimeClick();

protected:
    void changeEvent(QEvent *event) override;

private:
    void traduzir();
    void mostrarTotal();
    void RelatorioBeforePrint(korva::RelatorioInconsistencias &relatorio) const;
};
