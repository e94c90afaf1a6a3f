#include "ParametrosSql.h"

namespace korva::labels {

namespace {

bool inicioNome(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool parteNome(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Index just past the quoted text starting at i (a doubled quote stays inside); the end when unterminated.
qsizetype aposAspas(const QString &sql, qsizetype i)
{
    const QChar aspa = sql.at(i);
    for (++i; i < sql.size(); ++i) {
        if (sql.at(i) != aspa)
            continue;
        if (i + 1 < sql.size() && sql.at(i + 1) == aspa) {
            ++i;
            continue;
        }
        return i + 1;
    }
    return sql.size();
}

// Index just past the quoted text or comment starting at i; i itself when none starts there.
qsizetype aposTextoOuComentario(const QString &sql, qsizetype i)
{
    const QChar c = sql.at(i);
    if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
        return aposAspas(sql, i);
    if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
        const qsizetype fim = sql.indexOf(QLatin1Char('\n'), i);
        return fim < 0 ? sql.size() : fim + 1;
    }
    if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
        const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
        return fim < 0 ? sql.size() : fim + 2;
    }
    return i;
}

} // namespace

QStringList ParametrosDeclarados(const QString &sql, Qt::CaseSensitivity unicidade)
{
    QStringList nomes;
    qsizetype i = 0;
    while (i < sql.size()) {
        if (const qsizetype apos = aposTextoOuComentario(sql, i); apos != i) {
            i = apos;
            continue;
        }
        if (sql.at(i) != QLatin1Char(':')) {
            ++i;
            continue;
        }
        if (i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char(':')) {
            i += 2;
            continue;
        }
        qsizetype fim = i + 1;
        if (fim < sql.size() && inicioNome(sql.at(fim))) {
            while (fim < sql.size() && parteNome(sql.at(fim)))
                ++fim;
            const QString nome = sql.mid(i + 1, fim - i - 1);
            if (!nomes.contains(nome, unicidade))
                nomes.append(nome);
        }
        i = fim;
    }
    return nomes;
}

std::optional<QString> ComandoUnico(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i) != QLatin1Char(';')) {
        const qsizetype apos = aposTextoOuComentario(sql, i);
        i = apos != i ? apos : i + 1;
    }
    if (i >= sql.size())
        return sql;
    // Past the first ";" only blanks, comments and more ";" may follow.
    for (qsizetype j = i + 1; j < sql.size();) {
        const QChar c = sql.at(j);
        if (c.isSpace() || c == QLatin1Char(';')) {
            ++j;
            continue;
        }
        const qsizetype apos = aposTextoOuComentario(sql, j);
        if (apos == j || c == QLatin1Char('\'') || c == QLatin1Char('"'))
            return std::nullopt;
        j = apos;
    }
    return sql.left(i);
}

} // namespace korva::labels
