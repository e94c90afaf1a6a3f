#include "PlantBuilder.h"

#include "Connection.h"
#include "Error.h"
#include "Query.h"
#include "ScriptRunner.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace korva::db {

PlantBuilder::PlantBuilder(QSqlDatabase db)
    : m_db(std::move(db))
{ }

void PlantBuilder::step(const QString &what)
{
    if (m_progress)
        m_progress(what);
}

QString PlantBuilder::script(const QString &name)
{
    QFile file(QStringLiteral(":/korva/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("Script interno %1 não encontrado.").arg(name));
    return QString::fromUtf8(file.readAll());
}

// SQLite has no sequences: each becomes a row of korva.sequencia that nextval() advances.
QString PlantBuilder::sqliteSequences(const QString &text) const
{
    static const QRegularExpression sequence(
        QStringLiteral("^\\s*CREATE\\s+SEQUENCE\\s+([\\w.]+)(?:\\s+START\\s+WITH\\s+(\\d+))?"
                       "(?:\\s+INCREMENT\\s+BY\\s+(\\d+))?\\s*;"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
    QString result = text;
    QRegularExpressionMatch match;
    qsizetype from = 0;
    while ((match = sequence.match(result, from)).hasMatch()) {
        const qlonglong start = match.captured(2).isEmpty() ? 1 : match.captured(2).toLongLong();
        const qlonglong increment = match.captured(3).isEmpty() ? 1 : match.captured(3).toLongLong();
        const QString insert
            = QStringLiteral("INSERT INTO korva.sequencia (nome, valor, incremento) VALUES ('%1', %2, %3);")
                  .arg(match.captured(1).toLower())
                  .arg(start - increment)
                  .arg(increment);
        result.replace(match.capturedStart(), match.capturedLength(), insert);
        from = match.capturedStart() + insert.size();
    }
    return result;
}

void PlantBuilder::create(bool replace)
{
    const Engine engine = engineOf(m_db);
    if (plantExists(m_db)) {
        if (!replace || engine == Engine::Sqlite)
            throw Error(QStringLiteral("Já existe uma planta neste banco de dados. Use --force para substituí-la."));
        step(QStringLiteral("Removendo a planta existente"));
        Query drop(m_db);
        for (const QString &schema : plantSchemas())
            drop << QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE;").arg(schema);
        runScript(m_db, drop.sql());
        runScript(m_db,
            QStringLiteral("DROP VIEW IF EXISTS public.dual; DROP FUNCTION IF EXISTS public.sysdate();"
                           " DROP FUNCTION IF EXISTS public.usuario_banco();"));
    }

    if (!m_db.transaction())
        throw Error(QStringLiteral("Não foi possível iniciar a transação de criação da planta."));
    try {
        QString tables = script(QStringLiteral("schema/tables.sql"));
        if (engine == Engine::Postgres) {
            step(QStringLiteral("Criando os esquemas"));
            Query schemas(m_db);
            for (const QString &schema : plantSchemas())
                schemas << QStringLiteral("CREATE SCHEMA %1;").arg(schema);
            runScript(m_db, schemas.sql());
            step(QStringLiteral("Criando as tabelas e sequências"));
            runScript(m_db, tables);
            step(QStringLiteral("Criando as rotinas do servidor"));
            runScript(m_db, script(QStringLiteral("schema/postgresql/routines.sql")));
        } else {
            step(QStringLiteral("Criando as tabelas e sequências"));
            runScript(m_db,
                QStringLiteral("CREATE TABLE korva.sequencia (nome varchar(200) PRIMARY KEY,"
                               " valor bigint NOT NULL, incremento bigint NOT NULL);"));
            runScript(m_db, sqliteSequences(tables));
            step(QStringLiteral("Criando índices, visões e gatilhos"));
            runScript(m_db, script(QStringLiteral("schema/sqlite/objects.sql")));
        }
        runScript(m_db, script(QStringLiteral("schema/seed.sql")));
    } catch (...) {
        m_db.rollback();
        throw;
    }
    if (!m_db.commit())
        throw Error(QStringLiteral("Não foi possível gravar a planta criada."));
}

namespace {

// Step N brings a plant from version N - 1 to N; tables.sql and seed.sql make the last version.
const QStringList &upgradeSteps()
{
    static const QStringList steps { QStringLiteral("schema/upgrades/001_gs1.sql") };
    return steps;
}

} // namespace

int PlantBuilder::currentVersion()
{
    return int(upgradeSteps().size());
}

int PlantBuilder::version() const
{
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT versao FROM korva.versao_planta")))
        return 0;
    return query.next() ? query.value(0).toInt() : 0;
}

int PlantBuilder::upgrade()
{
    if (!plantExists(m_db))
        throw Error(noPlantMessage(PlantConfig::fromConnection(m_db)));
    const bool semTabela = !QSqlQuery(m_db).exec(QStringLiteral("SELECT versao FROM korva.versao_planta"));
    const int from = version();
    if (from > currentVersion())
        throw Error(
            QStringLiteral("A planta está na versão %1, mais nova que a deste programa (%2). Atualize o programa.")
                .arg(from)
                .arg(currentVersion()));
    if (!m_db.transaction())
        throw Error(QStringLiteral("Não foi possível iniciar a transação de atualização da planta."));
    try {
        if (semTabela)
            runScript(m_db,
                QStringLiteral("CREATE TABLE korva.versao_planta (versao integer NOT NULL);"
                               " INSERT INTO korva.versao_planta (versao) VALUES (0);"));
        for (int n = from + 1; n <= currentVersion(); ++n) {
            step(QStringLiteral("Atualizando a planta para a versão %1").arg(n));
            runScript(m_db, script(upgradeSteps().at(n - 1)));
        }
        runScript(m_db, QStringLiteral("UPDATE korva.versao_planta SET versao = :versao"),
            { { QStringLiteral("versao"), currentVersion() } });
        step(QStringLiteral("Atualizando as rotinas, visões e gatilhos"));
        runScript(m_db,
            script(engineOf(m_db) == Engine::Postgres ? QStringLiteral("schema/postgresql/routines.sql")
                                                      : QStringLiteral("schema/sqlite/objects.sql")));
    } catch (...) {
        m_db.rollback();
        throw;
    }
    if (!m_db.commit())
        throw Error(QStringLiteral("Não foi possível gravar a atualização da planta."));
    return currentVersion() - from;
}

void PlantBuilder::grantPageRole(const QString &role, const QString &password)
{
    if (engineOf(m_db) != Engine::Postgres)
        throw Error(QStringLiteral("Uma planta SQLite não tem papéis: o painel a abre somente para leitura."));
    if (role.trimmed().isEmpty())
        throw Error(QStringLiteral("Informe o papel do painel (--role)."));
    step(QStringLiteral("Concedendo leitura ao papel %1").arg(role));
    Query grant(m_db);
    grant << "SELECT korva.painel_papel_leitura(:papel, :senha) FROM dual";
    grant.bind(QStringLiteral("papel"), role.trimmed()).bind(QStringLiteral("senha"), password).exec();
}

void PlantBuilder::loadDemo(const QString &estacao, const QString &usuario, const QDateTime &now)
{
    step(QStringLiteral("Carregando a planta de demonstração"));
    const QVariantMap values { { QStringLiteral("hoje"), QDateTime(now.date(), QTime(0, 0)) },
        { QStringLiteral("agora"), now }, { QStringLiteral("estacao"), estacao.toUpper() },
        { QStringLiteral("usuario"), usuario.trimmed().toUpper() } };
    if (!m_db.transaction())
        throw Error(QStringLiteral("Não foi possível iniciar a transação da planta de demonstração."));
    try {
        runScript(m_db, script(QStringLiteral("demo/demo.sql")), values);
        runScript(m_db, script(QStringLiteral("demo/demo_station.sql")), values);
    } catch (...) {
        m_db.rollback();
        throw;
    }
    if (!m_db.commit())
        throw Error(QStringLiteral("Não foi possível gravar a planta de demonstração."));
}

void PlantBuilder::removeSqlitePlant(const QString &folder)
{
    const QDir dir(folder);
    for (const QString &schema : plantSchemas()) {
        for (const QString &suffix : { QStringLiteral(".db"), QStringLiteral(".db-wal"), QStringLiteral(".db-shm") })
            QFile::remove(dir.filePath(schema + suffix));
    }
}

} // namespace korva::db
