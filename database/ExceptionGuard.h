#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <utility>

namespace korva {

// Qt lets no exception cross its event loop, so every slot and event handler of the module's windows runs
// inside guard(): an exception that escapes it goes to the one installed handler (the error window once the
// host has called DBSync; before that, a warning on the log).
using ExceptionHandler = std::function<void(QObject *sender, const std::exception &error)>;

void setExceptionHandler(ExceptionHandler handler);
void handleException(QObject *sender, const std::exception &error);

template <typename Fn> void guard(QObject *sender, Fn &&fn) noexcept
{
    try {
        std::forward<Fn>(fn)();
    } catch (const std::exception &error) {
        handleException(sender, error);
    } catch (...) {
        handleException(sender, std::runtime_error("Erro desconhecido"));
    }
}

// A slot for connect() that runs member inside guard().
template <typename Object, typename... Args> auto guarded(Object *object, void (Object::*member)(Args...))
{
    return [object, member](Args... args) { guard(object, [&] { (object->*member)(args...); }); };
}

} // namespace korva
