// The module's boundary: what the host resolves with dlsym, and the block that runs when it loads us.

#include "ModuleObjects.h"

#include <QSqlDatabase>

#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

KORVA_EXPORT void DBSync(void *, QSqlDatabase *hostDb, void *)
{
    korva::module::DBSync(hostDb);
}

KORVA_EXPORT void Ex_F_ProducaoAutomatizada(void *, bool modal)
{
    korva::module::Ex_F_ProducaoAutomatizada(modal);
}

KORVA_EXPORT void LibExit()
{
    korva::module::LibExit();
}

// The linker orders the units' static initialisers as it likes (here this unit's comes first), so the load-time
// block must not run from one of them: it is only queued while the library loads, and runs once every unit is
// ready. At unload (dlclose) a destructor function runs before any unit's statics go; at the process' exit the
// host's application is gone by then, and it does nothing.
__attribute__((constructor)) static void aoCarregar()
{
    korva::module::agendarCarga();
}

__attribute__((destructor)) static void aoDescarregar()
{
    korva::module::descarregar();
}
