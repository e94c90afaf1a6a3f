#include "Espera.h"

#include <condition_variable>
#include <mutex>

namespace korva::peripherals {

bool pausar(std::stop_token parada, std::chrono::milliseconds tempo)
{
    if (tempo.count() <= 0)
        return !parada.stop_requested();
    std::mutex mutex;
    std::condition_variable_any condicao;
    std::unique_lock trava(mutex);
    return !condicao.wait_for(trava, parada, tempo, [] { return false; }) && !parada.stop_requested();
}

void aguardarParada(std::stop_token parada)
{
    std::mutex mutex;
    std::condition_variable_any condicao;
    std::unique_lock trava(mutex);
    condicao.wait(trava, parada, [] { return false; });
}

} // namespace korva::peripherals
