#include "Query.h"

#include "VigiaResposta.h"

#include "Connection.h"
#include "Dialect.h"
#include "Error.h"
#include "Transacao.h"
#include "VigiaResposta.h"

#include <QDate>
#include <QSqlError>
#include <QTimeZone>

#include <atomic>

namespace korva::db {

namespace {
std::atomic<quint64> idas { 0 };
std::atomic<Query::Observador> observador { nullptr };
} // namespace

quint64 Query::idasAoBanco()
{
    return idas.load(std::memory_order_relaxed);
}

void Query::contarIdaAoBanco(const QString &texto, const QList<QPair<QString, QVariant>> &valores)
{
    idas.fetch_add(1, std::memory_order_relaxed);
    if (const Observador ver = observador.load(std::memory_order_relaxed))
        ver(texto, valores);
}

void Query::definirObservador(Observador novo)
{
    observador.store(novo);
}

Query::Query(const QString &alias)
    : Query(Aliases::database(alias))
{
    m_alias = alias;
}

Query::Query(const QSqlDatabase &db)
{
    use(db);
}

Query::~Query()
{
    PreparedStatements::giveBack(m_query, m_lease);
}

void Query::use(const QSqlDatabase &db)
{
    m_db = db;
    m_query = QSqlQuery(db);
    m_query.setForwardOnly(true);
    m_query.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
}

Query &Query::operator<<(const QString &line)
{
    m_lines.append(line);
    return *this;
}

void Query::clear()
{
    m_colunasLidas = false;
    m_query.finish();
    // The lent query stays for a statement of the same text; bound values must not outlive the bindings.
    PreparedStatements::clearValues(m_query, m_lease);
    m_lines.clear();
    m_bindings.clear();
}

Query &Query::bind(const QString &name, const QVariant &value)
{
    const QString key = name.startsWith(QLatin1Char(':')) ? name : QLatin1Char(':') + name;
    for (auto &binding : m_bindings) {
        if (binding.first == key) {
            binding.second = value;
            return *this;
        }
    }
    m_bindings.append({ key, value });
    return *this;
}

Query &Query::bindOutsideText(const QString &table, const QString &column, const QVariant &value)
{
    if (value.isNull() || value.typeId() != QMetaType::QString)
        return bind(column, value);
    return bind(column, cutToWidth(value.toString(), Dialect::textColumnWidth(m_db, table, column)));
}

QString Query::cutToWidth(const QString &text, int width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    qsizetype end = 0;
    for (int characters = 0; characters < width && end < text.size(); ++characters) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QVariant Query::toParameter(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")));
    case QMetaType::QDate:
        return value.isNull() ? QVariant(QMetaType(QMetaType::QString))
                              : QVariant(value.toDate().toString(QStringLiteral("yyyy-MM-dd")));
    case QMetaType::Bool:
        return QVariant(value.toBool() ? 1 : 0);
    default:
        return value;
    }
}

QDateTime Query::toDateTime(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    const QString text = value.toString().trimmed();
    for (const char *format : { "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
             "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd" }) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    return {};
}

Query &Query::exec()
{
    const QString statement = sql();
    if (run(statement))
        return *this;
    const QSqlError error = m_query.lastError();
    if (!connectionLost(m_db, error) || m_alias.isEmpty() || Transacao::emAndamento(m_db) || !reconnect())
        throwFailure(m_db, error, statement);
    if (!run(statement))
        throwFailure(m_db, m_query.lastError(), statement);
    return *this;
}

bool Query::run(const QString &statement)
{
    m_colunasLidas = false;
    contarIdaAoBanco(statement, m_bindings);
    const VigiaResposta::Espera espera(m_db);
    // PostgreSQL prepares only queries and data changes; statements without values (DDL, SET) run as they are.
    if (m_bindings.isEmpty() && !m_semprePreparada) {
        giveBackKept(); // a kept query keeps its statement
        if (!m_query.exec(statement))
            return false;
        if (PreparedStatements::changesSchema(statement))
            PreparedStatements::schemaChanged();
        return true;
    }
    if (!PreparedStatements::ready(m_query, m_lease, m_db, statement) && !prepare(statement))
        return false;
    for (const auto &[name, value] : std::as_const(m_bindings)) {
        m_query.bindValue(name, toParameter(value));
        if (m_lease.held() && !m_lease.bound.contains(name))
            m_lease.bound.append(name);
    }
    return m_query.exec();
}

bool Query::reconnect()
{
    // The old connection is closed under us: let go of it first, and of the query kept on it.
    m_lease = {};
    m_query = QSqlQuery();
    m_db = QSqlDatabase();
    if (!Aliases::reopen(m_alias))
        return false;
    use(Aliases::database(m_alias));
    return true;
}

void Query::giveBackKept()
{
    if (!m_lease.held())
        return;
    PreparedStatements::giveBack(m_query, m_lease);
    use(QSqlDatabase(m_db));
}

// A kept query for the statement when this thread has one idle, else one prepared now, to be kept when this Query ends.
bool Query::prepare(const QString &statement)
{
    giveBackKept();
    return PreparedStatements::take(m_db, statement, m_query, m_lease) || m_query.prepare(statement);
}

bool Query::next()
{
    return m_query.next();
}

QVariant Query::value(const QString &column) const
{
    if (!m_colunasLidas) {
        m_colunas = m_query.record();
        m_colunasLidas = true;
    }
    const int index = m_colunas.indexOf(column);
    if (index < 0)
        throw DatabaseError(QStringLiteral("Campo %1 não encontrado.").arg(column), sql());
    return m_query.value(index);
}

QVariant Query::value(int index) const
{
    return m_query.value(index);
}

bool Query::isNull(const QString &column) const
{
    return value(column).isNull();
}

QDateTime Query::dateTime(const QString &column) const
{
    return toDateTime(value(column));
}

QSqlRecord Query::record() const
{
    return m_query.record();
}

int Query::rowsAffected() const
{
    return m_query.numRowsAffected();
}

Engine Query::engine() const
{
    return engineOf(m_db);
}

QVariant scalar(const QString &sql, const QList<QPair<QString, QVariant>> &bindings, const QString &alias)
{
    Query query(alias);
    query << sql;
    for (const auto &[name, value] : bindings)
        query.bind(name, value);
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

} // namespace korva::db
