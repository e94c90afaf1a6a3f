#pragma once

#include <QSqlDatabase>
#include <QString>

#include <cstdint>

namespace korva::db {

// The station's own bound on a server's answer. The server bounds its statements (statement_timeout) and the
// kernel notices a peer that stops acknowledging (keepalives, tcp_user_timeout), but a peer that acknowledges and
// never answers (a hung server, a middlebox that holds the connection) would keep a statement waiting without end:
// past the bound, the connection's socket is shut down under the wait, which then fails as a lost connection and
// takes the path of one (the box held, a new connection tried, the box done again). Thread-safe.
class VigiaResposta
{
public:
    // Waits on db's connection (by its name, across reopening) are bounded to this many milliseconds from now on.
    static void vigiar(const QSqlDatabase &db, int milissegundos);
    static void esquecer(const QString &nomeConexao);

    // One wait for the server: bounded while it lives when its connection is watched.
    class Espera
    {
    public:
        explicit Espera(const QSqlDatabase &db);
        ~Espera();
        Espera(const Espera &) = delete;
        Espera &operator=(const Espera &) = delete;

    private:
        std::uint64_t m_id = 0;
    };
};

} // namespace korva::db
