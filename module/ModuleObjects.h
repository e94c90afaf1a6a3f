#pragma once

#include "FormatoModulo.h"

#include <QDateTime>
#include <QPointer>

class TDataModule_Library;
class TF_Erro;
class TF_PesquisaGlobal;
class TF_PesquisaGlobal2;
class TF_PesquisaGlobal5;
class TF_PesquisaGlobal5Report;
class TF_ProducaoAutomatizada;
class QSqlDatabase;

// The module-wide objects the load-time block creates and LibExit frees, each behind one global reference.
namespace korva::module {

struct Objects
{
    TF_PesquisaGlobal *F_PesquisaGlobal = nullptr;
    TF_PesquisaGlobal2 *F_PesquisaGlobal2 = nullptr;
    TF_PesquisaGlobal5 *F_PesquisaGlobal5 = nullptr;
    TF_PesquisaGlobal5Report *F_PesquisaGlobal5Report = nullptr;
    TF_Erro *F_Erro = nullptr;
    TDataModule_Library *DataModule_Library = nullptr;
    QPointer<TF_ProducaoAutomatizada> F_ProducaoAutomatizada;
};

Objects &objects();

// Called while the library loads: queues the load-time block to the host's event loop. It runs there, or at the
// first export, whichever comes first, and only once the host's application exists.
void agendarCarga();
// The load-time block; runs once. A failure is reported (error window, or the log when no loop runs) and leaves
// the module unloaded: every export then fails with a clear message.
void carregar();
bool carregado();

// On unload: what LibExit left (a non-modal station window, or everything when LibExit was never called) goes,
// while the host's application still exists to destroy it.
void descarregar();

void DBSync(QSqlDatabase *hostDb);
void Ex_F_ProducaoAutomatizada(bool modal);
void LibExit();

// The server's clock may lead or trail the station's by up to three hours, both ends included.
bool relogioAceitavel(const QDateTime &servidor, const QDateTime &local);

inline const QString shortDateFormat = labels::formatoDataCurta;

} // namespace korva::module
