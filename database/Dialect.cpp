#include "Dialect.h"

#include "Error.h"

namespace korva::db::Dialect {

QString roleStatement(Engine)
{
    // Oracle: "SET ROLE KORVA_USER IDENTIFIED BY ". PostgreSQL grants korva_user to the plant's users by
    // membership, and SQLite has no roles: both need no statement.
    return {};
}

QString quotedIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 128)
        throw Error(QStringLiteral("Nome de campo inválido: %1").arg(name));
    for (const QChar c : name) {
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$')))
            throw Error(QStringLiteral("Nome de campo inválido: %1").arg(name));
    }
    return QLatin1Char('"') + name + QLatin1Char('"');
}

} // namespace korva::db::Dialect
