/*
 * Splits a SQL script into statements and runs them in order. splitStatements reads the script one
 * character at a time and tracks whether it is inside a line comment, a single-quoted string or a
 * dollar-quoted body. It cuts only at semicolons outside all three, and a CREATE TRIGGER piece
 * keeps growing until its text ends with END. runScript takes each piece, strips its line
 * comments, binds the named values it mentions, and executes it through its own Query.
 */
#include "ScriptRunner.h"

#include "Query.h"

#include <QRegularExpression>

namespace korva::db {

// Drops the blank and "--" lines at the head of a piece, so that a trigger written after a comment
// block is still recognised.
static QString withoutLeadingComments(const QString &statement)
{
    QStringList lines = statement.split(QLatin1Char('\n'));
    while (!lines.isEmpty()
        && (lines.first().trimmed().isEmpty() || lines.first().trimmed().startsWith(QLatin1String("--"))))
        lines.removeFirst();
    return lines.join(QLatin1Char('\n'));
}

static bool isTriggerStart(const QString &text)
{
    const QString statement = withoutLeadingComments(text);
    // Accepts CREATE TRIGGER, CREATE TEMP TRIGGER and CREATE TEMPORARY TRIGGER in any letter case.
    static const QRegularExpression trigger(QStringLiteral("^\\s*CREATE\\s+(TEMP\\s+|TEMPORARY\\s+)?TRIGGER\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return trigger.match(statement).hasMatch();
}

static bool endsTrigger(const QString &statement)
{
    // The semicolon is already cut off, so for "CREATE TRIGGER t ... BEGIN UPDATE x SET a = 1"
    // this fails and the piece stays open, while the later "... END" matches and closes it.
    static const QRegularExpression end(QStringLiteral("\\bEND\\s*$"), QRegularExpression::CaseInsensitiveOption);
    return end.match(statement).hasMatch();
}

// True when any line holds something other than blanks or a "--" comment, so pieces made only of
// comments are dropped.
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
        // Every character goes into current, including comment and quote text; the state below
        // only decides where to cut.
        current.append(c);
        if (inComment) {
            inComment = c != QLatin1Char('\n');
            continue;
        }
        if (inQuote) {
            // A doubled quote, as in 'it''s', closes the string and reopens it at the next
            // character, so the string stays whole.
            inQuote = c != QLatin1Char('\'');
            continue;
        }
        if (!dollarTag.isEmpty()) {
            // Closes the body at the '$' that completes a second copy of the tag, as in the last
            // '$' of "$fn$ ... $fn$".
            if (c == QLatin1Char('$') && current.endsWith(dollarTag) && current.size() > dollarTag.size())
                dollarTag.clear();
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            inComment = true;
        } else if (c == QLatin1Char('\'')) {
            inQuote = true;
        } else if (c == QLatin1Char('$')) {
            // \G anchors the match at i, so only a tag starting at this very '$' opens a body:
            // "$fn$" and "$$" count, "$1" does not.
            static const QRegularExpression tag(QStringLiteral("\\G\\$[A-Za-z_]*\\$"));
            const auto match = tag.match(script, i);
            if (match.hasMatch()) {
                dollarTag = match.captured();
                // The first '$' is already in current, so the rest of the tag is appended; for
                // "$fn$" i moves 3 ahead and ++i lands just past the closing '$'.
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
    // A last statement without a closing semicolon is still run, and so is a trigger that never
    // reached END.
    if (hasCode(current))
        statements.append(current.trimmed());
    return statements;
}

// The statement without its comments: drivers look for placeholders in comments too.
static QString withoutComments(const QString &statement)
{
    QString code;
    bool inQuote = false;
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        // Flipping at each quote also handles '' escapes: two flips leave the state unchanged.
        if (c == QLatin1Char('\''))
            inQuote = !inQuote;
        if (!inQuote && c == QLatin1Char('-') && i + 1 < statement.size() && statement.at(i + 1) == QLatin1Char('-')) {
            while (i < statement.size() && statement.at(i) != QLatin1Char('\n'))
                ++i;
            // The loop stops on the newline and the continue steps past it, so the newline is put
            // back here to keep the next line separate.
            code.append(QLatin1Char('\n'));
            continue;
        }
        code.append(c);
    }
    return code.trimmed();
}

void runScript(const QSqlDatabase &db, const QString &script, const QVariantMap &values)
{
    // The lookbehind rejects a colon after a colon or a word character, so a cast such as x::int
    // is not taken as a placeholder.
    static const QRegularExpression placeholder(QStringLiteral("(?<![:\\w]):(\\w+)"));
    for (const QString &text : splitStatements(script)) {
        const QString statement = withoutComments(text);
        Query query(db);
        query << statement;
        auto matches = placeholder.globalMatch(statement);
        while (matches.hasNext()) {
            const QString name = matches.next().captured(1);
            // Names that are missing from values stay unbound, and values the statement does not
            // name are never bound.
            if (values.contains(name))
                query.bind(name, values.value(name));
        }
        query.exec();
    }
}

} // namespace korva::db
