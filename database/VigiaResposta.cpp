/*
 * A single process-wide thread shuts down a connection's socket when an answer takes longer than
 * the bound registered under that connection's name. vigiar and esquecer keep the bounds by name.
 * Each Espera opens a wait with a deadline in a map keyed by increasing id, and closes it when it
 * is destroyed. The thread starts with the first watched wait, sleeps until the nearest deadline
 * and shuts down overdue sockets. All of this state sits under one mutex, which is also held while
 * a socket is shut down.
 */
#include "VigiaResposta.h"

#include "Connection.h"

#include <QHash>
#include <QLoggingCategory>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include <sys/socket.h>

// The third argument makes warnings the lowest level enabled by default, so the give-up warning
// shows while debug output stays off.
Q_LOGGING_CATEGORY(lcVigia, "korva.database.answer", QtWarningMsg)

namespace korva::db {

namespace {

using Relogio = std::chrono::steady_clock;

struct EsperaAberta
{
    int socket = -1;
    Relogio::time_point prazo;
    QString conexao;
};

// One thread for the whole process, asleep until the nearest bound.
class Vigia
{
public:
    static Vigia &instancia()
    {
        // Made on first use; at exit its destructor stops and joins the thread.
        static Vigia vigia;
        return vigia;
    }

    ~Vigia()
    {
        {
            std::lock_guard trava(m_mutex);
            // Set under the lock so the thread cannot miss it between its scan and its wait.
            m_fim = true;
        }
        m_acordar.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void vigiar(const QString &conexao, int milissegundos)
    {
        std::lock_guard trava(m_mutex);
        // A second call for the same name replaces the earlier bound.
        m_limites.insert(conexao, milissegundos);
    }

    void esquecer(const QString &conexao)
    {
        std::lock_guard trava(m_mutex);
        m_limites.remove(conexao);
    }

    std::uint64_t abrir(const QSqlDatabase &db)
    {
        std::unique_lock trava(m_mutex);
        const auto limite = m_limites.constFind(db.connectionName());
        if (limite == m_limites.cend())
            return 0;
        const int milissegundos = *limite;
        trava.unlock();
        const int socket = socketOf(db);
        if (socket < 0)
            return 0;
        trava.lock();
        // Ids start at 1, so 0 never names a real wait.
        const std::uint64_t id = ++m_ultimo;
        m_esperas.emplace(id,
            EsperaAberta { socket, Relogio::now() + std::chrono::milliseconds(milissegundos), db.connectionName() });
        if (!m_thread.joinable())
            m_thread = std::thread([this] { vigiarEsperas(); });
        trava.unlock();
        // Wakes the thread so that a deadline earlier than the one it sleeps to is taken into
        // account.
        m_acordar.notify_all();
        return id;
    }

    // Under the lock, so that a socket is never shut down once its wait is over and its connection may be gone.
    void fechar(std::uint64_t id)
    {
        std::lock_guard trava(m_mutex);
        m_esperas.erase(id);
    }

private:
    void vigiarEsperas()
    {
        std::unique_lock trava(m_mutex);
        while (!m_fim) {
            auto proxima = Relogio::time_point::max();
            const auto agora = Relogio::now();
            for (auto it = m_esperas.begin(); it != m_esperas.end();) {
                if (it->second.prazo <= agora) {
                    qCWarning(lcVigia).noquote() << "no answer from the database server within the bound on"
                                                 << it->second.conexao << "- the connection is given up";
                    ::shutdown(it->second.socket, SHUT_RDWR);
                    // The wait is removed here, so the later fechar for this id finds nothing and
                    // does nothing.
                    it = m_esperas.erase(it);
                    continue;
                }
                proxima = std::min(proxima, it->second.prazo);
                ++it;
            }
            // With no waits it sleeps until notified, otherwise until the nearest deadline. Any
            // wakeup, spurious or not, just rescans.
            if (proxima == Relogio::time_point::max())
                m_acordar.wait(trava);
            else
                m_acordar.wait_until(trava, proxima);
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_acordar;
    QHash<QString, int> m_limites;
    std::map<std::uint64_t, EsperaAberta> m_esperas;
    std::uint64_t m_ultimo = 0;
    bool m_fim = false;
    std::thread m_thread;
};

} // namespace

void VigiaResposta::vigiar(const QSqlDatabase &db, int milissegundos)
{
    Vigia::instancia().vigiar(db.connectionName(), milissegundos);
}

void VigiaResposta::esquecer(const QString &nomeConexao)
{
    Vigia::instancia().esquecer(nomeConexao);
}

VigiaResposta::Espera::Espera(const QSqlDatabase &db)
    : m_id(Vigia::instancia().abrir(db))
{ }

VigiaResposta::Espera::~Espera()
{
    // Nothing was registered when the connection was unwatched or had no socket.
    if (m_id)
        Vigia::instancia().fechar(m_id);
}

} // namespace korva::db
