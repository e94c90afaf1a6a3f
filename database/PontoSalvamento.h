#pragma once

#include "Aliases.h"

#include <functional>

namespace korva::db {

// Runs `trabalho`, whose database failure the caller tolerates, so that the failure undoes only its own
// statements and leaves the calling thread's unit of work usable: a failed statement aborts a whole PostgreSQL
// transaction, so there it runs under a savepoint. False when it failed with a database error; a lost connection
// is thrown still, as the unit of work went with it.
bool tentarIsolado(const std::function<void()> &trabalho, const QString &alias = DataBase);

} // namespace korva::db
