#include "Transacao.h"

#include "Error.h"
#include "Query.h"

#include <QLoggingCategory>
#include <QSqlError>

Q_LOGGING_CATEGORY(lcTransacao, "korva.db.transaction")

namespace korva::db {

Transacao::Transacao(const QString &alias)
    : m_db(Aliases::database(alias))
{
    Query::contarIdaAoBanco();
    if (!m_db.transaction())
        throw DatabaseError(m_db.lastError().text());
    m_aberta = true;
}

Transacao::~Transacao()
{
    if (m_aberta)
        Query::contarIdaAoBanco();
    if (m_aberta && !m_db.rollback())
        qCWarning(lcTransacao).noquote() << "rollback failed:" << m_db.lastError().text();
}

void Transacao::commit()
{
    if (!m_aberta)
        return;
    Query::contarIdaAoBanco();
    if (!m_db.commit()) {
        const QString erro = m_db.lastError().text();
        m_db.rollback();
        m_aberta = false;
        throw DatabaseError(erro);
    }
    m_aberta = false;
}

} // namespace korva::db
