#pragma once

#include "TipoCampo.h"

#include <QList>
#include <QSqlRecord>
#include <QStringList>

namespace korva::db {
class Query;
}

namespace korva::labels {

// The columns of a layout's data query: their names and kinds, by the rule both engines share (TipoCampo).
class ColunasDados
{
public:
    ColunasDados() = default;
    ColunasDados(QStringList nomes, QList<TipoCampo> tipos);

    // The columns of an executed query on either engine. On SQLite the statement is prepared once more, without
    // running it, to read the declared types of its columns.
    static ColunasDados daConsulta(const db::Query &consulta);

    qsizetype quantidade() const { return m_nomes.size(); }
    const QString &nome(qsizetype coluna) const { return m_nomes.at(coluna); }
    TipoCampo tipo(qsizetype coluna) const { return m_tipos.at(coluna); }
    // The column a layout names, in any letter case (the layouts were written against upper-case names that
    // PostgreSQL reports in lower case); -1 when the query has none of that name.
    qsizetype indice(const QString &nome) const;
    // A row's value with its column's kind.
    ValorCampo valor(const QSqlRecord &linha, qsizetype coluna) const
    {
        return { m_tipos.at(coluna), linha.value(int(coluna)) };
    }

private:
    QStringList m_nomes;
    QList<TipoCampo> m_tipos;
};

} // namespace korva::labels
