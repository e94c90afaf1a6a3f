#include "ColunasDados.h"

#include "Query.h"

#include <QSqlDriver>
#include <QSqlField>

#include <sqlite3.h>

namespace korva::labels {

namespace {

// SQLite's declared type of each column of a statement ("numeric(12,3)", "timestamp"); an empty text for a
// computed column. Empty list when the connection is not SQLite or the statement does not prepare.
QStringList tiposDeclaradosSqlite(const QSqlDatabase &db, const QString &sql)
{
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return {};
    sqlite3 *conexao = *static_cast<sqlite3 *const *>(handle.data());
    if (!conexao)
        return {};
    const QByteArray texto = sql.toUtf8();
    sqlite3_stmt *comando = nullptr;
    if (sqlite3_prepare_v2(conexao, texto.constData(), int(texto.size()), &comando, nullptr) != SQLITE_OK) {
        sqlite3_finalize(comando);
        return {};
    }
    QStringList tipos;
    for (int i = 0; i < sqlite3_column_count(comando); ++i)
        tipos.append(QString::fromUtf8(sqlite3_column_decltype(comando, i)));
    sqlite3_finalize(comando);
    return tipos;
}

} // namespace

ColunasDados::ColunasDados(QStringList nomes, QList<TipoCampo> tipos)
    : m_nomes(std::move(nomes))
    , m_tipos(std::move(tipos))
{
    Q_ASSERT(m_nomes.size() == m_tipos.size());
}

ColunasDados ColunasDados::daConsulta(const db::Query &consulta)
{
    const QSqlRecord registro = consulta.record();
    QStringList declarados;
    if (consulta.engine() == db::Engine::Sqlite)
        declarados = tiposDeclaradosSqlite(consulta.database(), consulta.sql());
    if (declarados.size() != registro.count())
        declarados.clear();

    QStringList nomes;
    QList<TipoCampo> tipos;
    for (int i = 0; i < registro.count(); ++i) {
        nomes.append(registro.fieldName(i));
        const QString declarado = declarados.value(i);
        tipos.append(declarado.isEmpty() ? tipoInformado(registro.field(i).metaType()) : tipoDeclarado(declarado));
    }
    return ColunasDados(nomes, tipos);
}

qsizetype ColunasDados::indice(const QString &nome) const
{
    const qsizetype exato = m_nomes.indexOf(nome);
    if (exato >= 0 || nome.isEmpty())
        return exato;
    for (qsizetype i = 0; i < m_nomes.size(); ++i) {
        if (m_nomes.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace korva::labels
