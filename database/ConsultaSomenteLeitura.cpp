#include "ConsultaSomenteLeitura.h"

#include "Connection.h"
#include "Error.h"

#include <QSqlDriver>

#include <sqlite3.h>

namespace korva::db {

// On SQLite: the connection query-only and a progress handler that interrupts the statement past the bound, both
// for the unit's life.
struct ConsultaSomenteLeitura::Sqlite
{
    sqlite3 *conexao = nullptr;
    QDeadlineTimer prazo;
    bool interrompida = false;

    static int progresso(void *dados)
    {
        auto *estado = static_cast<Sqlite *>(dados);
        if (!estado->prazo.hasExpired())
            return 0;
        estado->interrompida = true;
        return 1;
    }

    Sqlite(sqlite3 *c, QDeadlineTimer p)
        : conexao(c)
        , prazo(p)
    {
        if (sqlite3_exec(conexao, "PRAGMA query_only = 1", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(conexao)), QStringLiteral("PRAGMA query_only"));
        // Every thousand steps of the virtual machine: a few microseconds apart.
        sqlite3_progress_handler(conexao, 1000, &Sqlite::progresso, this);
    }

    ~Sqlite()
    {
        sqlite3_progress_handler(conexao, 0, nullptr, nullptr);
        sqlite3_exec(conexao, "PRAGMA query_only = 0", nullptr, nullptr, nullptr);
    }
};

namespace {

sqlite3 *conexaoSqlite(const QSqlDatabase &db)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.data());
}

} // namespace

ConsultaSomenteLeitura::ConsultaSomenteLeitura(const QString &sql, int limiteMs, const QString &alias)
    : m_sql(sql)
    , m_limiteMs(limiteMs)
    , m_transacao(alias)
    , m_query(alias)
    , m_prazo(limiteMs)
{
    if (m_query.engine() == Engine::Postgres) {
        Query modo(alias);
        modo << "SELECT set_config('transaction_read_only', 'on', true) AS somente_leitura,"
             << "       set_config('statement_timeout', :limite, true) AS limite FROM dual";
        modo.bind(QStringLiteral("limite"), QString::number(limiteMs)).exec();
    } else if (sqlite3 *conexao = conexaoSqlite(m_query.database())) {
        m_sqlite = std::make_unique<Sqlite>(conexao, m_prazo);
    }
    m_query << m_sql;
    m_query.semprePreparada();
}

ConsultaSomenteLeitura::~ConsultaSomenteLeitura()
{
    // The rows go before the connection is writable again.
    m_query.clear();
}

void ConsultaSomenteLeitura::falhar(const QSqlError &erro)
{
    if ((m_sqlite && m_sqlite->interrompida) || m_prazo.hasExpired())
        throw Error(QStringLiteral("Consulta interrompida: não terminou em %1 ms.").arg(m_limiteMs),
            erro.text() + QLatin1Char('\n') + m_sql);
    throwFailure(m_query.database(), erro, m_sql);
}

void ConsultaSomenteLeitura::exec()
{
    try {
        m_query.exec();
    } catch (const ConnectionLost &) {
        throw;
    } catch (const DatabaseError &) {
        falhar(m_query.lastError());
    }
}

bool ConsultaSomenteLeitura::proxima()
{
    if (m_query.next())
        return true;
    const QSqlError erro = m_query.lastError();
    if (erro.isValid() || (m_sqlite && m_sqlite->interrompida))
        falhar(erro);
    return false;
}

void ConsultaSomenteLeitura::encerrar()
{
    m_query.clear();
    m_sqlite.reset();
    m_transacao.commit();
}

} // namespace korva::db
