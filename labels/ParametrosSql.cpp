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

} // namespace

QStringList ParametrosDeclarados(const QString &sql, Qt::CaseSensitivity unicidade)
{
    QStringList nomes;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            i = aposAspas(sql, i);
        } else if (c == QLatin1Char('-') && sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype fim = sql.indexOf(QLatin1Char('\n'), i);
            i = fim < 0 ? sql.size() : fim + 1;
        } else if (c == QLatin1Char('/') && sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype fim = sql.indexOf(QLatin1String("*/"), i + 2);
            i = fim < 0 ? sql.size() : fim + 2;
        } else if (c == QLatin1Char(':')) {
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
        } else {
            ++i;
        }
    }
    return nomes;
}

} // namespace korva::labels
