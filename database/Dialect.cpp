#include "Dialect.h"

#include "Connection.h"
#include "Error.h"
#include "Query.h"

#include <QHash>
#include <QRegularExpression>

#include <mutex>

namespace korva::db::Dialect {

int textColumnWidth(const QSqlDatabase &db, const QString &table, const QString &column)
{
    static std::mutex mutex;
    static QHash<QString, int> widths;
    const Engine engine = engineOf(db);
    const QString key = engineName(engine) + QLatin1Char(' ') + table.toLower() + QLatin1Char('.') + column.toLower();
    {
        std::lock_guard lock(mutex);
        const auto known = widths.constFind(key);
        if (known != widths.constEnd())
            return *known;
    }
    Query query(db);
    if (engine == Engine::Postgres) {
        query << "SELECT character_maximum_length FROM information_schema.columns"
              << " WHERE table_schema = :esquema AND table_name = :tabela AND column_name = :coluna";
    } else {
        // SQLite keeps the declared type, "varchar(200)", and enforces no width.
        query << "SELECT type FROM pragma_table_info(:tabela, :esquema) WHERE name = :coluna";
    }
    query.bind(QStringLiteral("esquema"), table.section(QLatin1Char('.'), 0, 0).toLower())
        .bind(QStringLiteral("tabela"), table.section(QLatin1Char('.'), 1).toLower())
        .bind(QStringLiteral("coluna"), column.toLower())
        .exec();
    int width = 0;
    if (query.next()) {
        if (engine == Engine::Postgres) {
            width = query.value(0).toInt();
        } else {
            static const QRegularExpression declared(QStringLiteral("^\\s*(?:var)?char(?:acter)?\\s*\\((\\d+)\\)"),
                QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch match = declared.match(query.value(0).toString());
            width = match.hasMatch() ? match.captured(1).toInt() : 0;
        }
    }
    std::lock_guard lock(mutex);
    widths.insert(key, width);
    return width;
}

QString roleStatement(Engine)
{
    // Oracle takes no bound value in SET ROLE; its form here would be
    // "BEGIN DBMS_SESSION.SET_ROLE('KORVA_USER IDENTIFIED BY \"' || :senha || '\"'); END;". PostgreSQL grants
    // korva_user to the plant's users by membership, and SQLite has no roles: both need no statement.
    return {};
}

QString transactionLockStatement(Engine engine)
{
    if (engine == Engine::Postgres)
        return QStringLiteral("SELECT pg_advisory_xact_lock(CAST(:classe AS integer), CAST(:chave AS integer))");
    return {};
}

QString quotedIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        throw Error(QStringLiteral("Nome de campo inválido."));
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            throw Error(QStringLiteral("Nome de campo inválido."));
    }
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace korva::db::Dialect
