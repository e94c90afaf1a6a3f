#include "Espera.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

#include <algorithm>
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

bool aguardarThread(QThread &thread, QDeadlineTimer prazo)
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    if (!aplicacao || QThread::currentThread() != aplicacao->thread())
        return thread.wait(prazo);
    constexpr qint64 fatia = 20;
    for (;;) {
        const qint64 resta = prazo.remainingTime();
        if (thread.wait(QDeadlineTimer(resta < 0 ? fatia : std::min(resta, fatia))))
            return true;
        if (prazo.hasExpired())
            return false;
        QCoreApplication::sendPostedEvents(aplicacao, QEvent::MetaCall);
    }
}

} // namespace korva::peripherals
