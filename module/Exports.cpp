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

namespace {
// The load-time block runs as the library is loaded, after the static objects of every other unit.
struct LoadTimeBlock
{
    LoadTimeBlock() { korva::module::carregar(); }
    ~LoadTimeBlock() { korva::module::descarregar(); }
};
__attribute__((init_priority(65535))) LoadTimeBlock loadTimeBlock;
} // namespace
