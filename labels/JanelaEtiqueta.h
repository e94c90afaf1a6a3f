#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>

// What a label job may touch of its creator's window, each behind a small interface the window implements. The job
// calls the window's controls on the GUI thread (it blocks until the call returns); the rows of LinhasJanela are
// read on the job's own thread, so the creator leaves those datasets alone while the job runs.
namespace korva::labels {

class BarraProgressaoJanela
{
public:
    virtual ~BarraProgressaoJanela() = default;
    virtual void iniciar(int maximo) = 0;
    virtual void avancar() = 0;
};

class BarraStatusJanela
{
public:
    virtual ~BarraStatusJanela() = default;
    // Clears the panels and shows one simple text.
    virtual void iniciarTextoSimples(const QString &texto) = 0;
    virtual void definirTexto(const QString &texto) = 0;
};

// A window dataset the job refreshes after each label. reabrir() closes and reopens it (a dataset that keeps a
// current row, such as the production balance, finds that row again); it throws when reopening fails.
class ConjuntoJanela
{
public:
    virtual ~ConjuntoJanela() = default;
    virtual void reabrir() = 0;
};

class PainelJanela
{
public:
    virtual ~PainelJanela() = default;
    virtual void exibir() = 0;
    virtual void ocultar() = 0;
};

// A dataset the job walks on its own thread.
class LinhasJanela
{
public:
    virtual ~LinhasJanela() = default;
    virtual QList<QSqlRecord> linhas() = 0;
    virtual void reabrir() { }
};

} // namespace korva::labels
