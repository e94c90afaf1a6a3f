#pragma once

#include <QDialog>

// The accounting inconsistencies the server recorded for the session, shown when an online posting fails.
class TF_ProcessarContabilizacaoInconsistencia : public QDialog
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    // Closes and reopens the inconsistency query; true when it holds rows.
    bool reabrirConsulta();
};
