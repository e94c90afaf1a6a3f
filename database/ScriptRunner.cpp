#include "ScriptRunner.h"

#include "Query.h"

#include <QRegularExpression>

namespace korva::db {

static QString withoutLeadingComments(const QString &statement)
{
    QStringList lines = statement.split(QLatin1Char('\n'));
    while (!lines.isEmpty() && (lines.first().trimmed().isEmpty() || lines.first().trimmed().startsWith(QLatin1String("--"))))
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

static bool isTriggerStart(const QString &text)
{
    const QString statement = withoutLeadingComments(text);
    static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    return trigger.match(statement).hasMatch();
}

static bool endsTrigger(const QString &statement)
{
    static const QRegularExpression end(QStringLiteral("\\bEND\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return end.match(statement).hasMatch();
}

static bool hasCode(const QString &statement)
{
    for (const QString &line : statement.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1String("--")))
            return true;
    }
    return false;
}

QStringList splitStatements(const QString &script)
{
    QStringList statements;
    QString current;
    QString dollarTag; // inside $tag$ ... $tag$ when not empty
    bool inQuote = false;
    bool inComment = false;

    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        current.append(c);
        if (inComment) {
            inComment = c != QLatin1Char('\n');
            continue;
        }
        if (inQuote) {
            inQuote = c != QLatin1Char('\'');
            continue;
        }
        if (!dollarTag.isEmpty()) {
            if (c == QLatin1Char('$') && current.endsWith(dollarTag) && current.size() > dollarTag.size())
                dollarTag.clear();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            inComment = true;
        } else if (c == QLatin1Char('\'')) {
            inQuote = true;
        } else if (c == QLatin1Char('$')) {
            static const QRegularExpression tag(QStringLiteral("\\G\\$[A-Za-z_]*\\$"));
            const auto match = tag.match(script, i);
            if (match.hasMatch()) {
                dollarTag = match.captured();
                current.append(dollarTag.mid(1));
                i += dollarTag.size() - 1;
            }
        } else if (c == QLatin1Char(';')) {
            const QString statement = current.left(current.size() - 1).trimmed();
            if (isTriggerStart(statement) && !endsTrigger(statement))
                continue;
            if (hasCode(statement))
                statements.append(statement);
            current.clear();
        }
    }
    if (hasCode(current))
        statements.append(current.trimmed());
    return statements;
}

void runScript(const QSqlDatabase &db, const QString &script, const QVariantMap &values)
{
    for (const QString &statement : splitStatements(script)) {
        Query query(db);
        query << statement;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            static const QRegularExpression word(QStringLiteral("\\w"));
            const QString placeholder = QLatin1Char(':') + it.key();
            const qsizetype at = statement.indexOf(placeholder);
            if (at >= 0 && (at + placeholder.size() >= statement.size()
                            || !word.match(statement.at(at + placeholder.size())).hasMatch()))
                query.bind(it.key(), it.value());
        }
        query.exec();
    }
}

} // namespace korva::db
