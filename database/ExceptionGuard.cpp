#include "ExceptionGuard.h"

#include "Error.h"

#include <QLoggingCategory>
#include <mutex>

Q_LOGGING_CATEGORY(lcGuard, "korva.errors")

namespace korva {

namespace {
std::mutex handlerMutex;
ExceptionHandler installedHandler;
bool handling = false;
} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    std::lock_guard lock(handlerMutex);
    installedHandler = std::move(handler);
}

void handleException(QObject *sender, const std::exception &error)
{
    ExceptionHandler handler;
    {
        std::lock_guard lock(handlerMutex);
        handler = installedHandler;
    }
    // A failure inside the handler itself must not recurse into it, nor escape into Qt.
    if (!handler || handling) {
        qCWarning(lcGuard).noquote() << "unhandled:" << messageOf(error);
        return;
    }
    handling = true;
    try {
        handler(sender, error);
    } catch (const std::exception &inner) {
        qCWarning(lcGuard).noquote() << "error handler failed:" << messageOf(inner) << "while showing"
                                     << messageOf(error);
    } catch (...) {
        qCWarning(lcGuard).noquote() << "error handler failed while showing" << messageOf(error);
    }
    handling = false;
}

} // namespace korva
