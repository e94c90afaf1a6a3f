#include "FalhaLinha.h"

#include "AlimentadorLinha.h"
#include "Connection.h"
#include "Error.h"
#include "MedicaoLinha.h"
#include "Query.h"

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>

namespace korva::linha {

FalhaLinha::Tipo FalhaLinha::deNome(const QString &nome)
{
    if (nome == QLatin1String("banco"))
        return Banco;
    if (nome == QLatin1String("impressora"))
        return Impressora;
    if (nome == QLatin1String("esteira"))
        return Esteira;
    return Nenhuma;
}

FalhaLinha::FalhaLinha(Tipo tipo, qsizetype aposCaixas, int milissegundos, QObject *parent)
    : QObject(parent)
    , m_tipo(tipo)
    , m_apos(aposCaixas)
    , m_milissegundos(milissegundos)
{ }

FalhaLinha::~FalhaLinha()
{
    if (m_conexaoAdmin.isEmpty())
        return;
    if (m_emCurso)
        sessoes(true);
    QSqlDatabase::database(m_conexaoAdmin, false).close();
    QSqlDatabase::removeDatabase(m_conexaoAdmin);
}

QString FalhaLinha::preparar(const QSqlDatabase &banco, ImpressoraMedida *impressora, AlimentadorLinha *alimentador)
{
    m_impressora = impressora;
    m_alimentador = alimentador;
    if (m_tipo == Esteira && (!alimentador || !alimentador->comandoEsteira(QString())))
        return QStringLiteral("--falha esteira needs a conveyor line the runner feeds");
    if (m_tipo == Impressora && !impressora)
        return QStringLiteral("--falha impressora needs the runner's printer (not --impressora-da-estacao)");
    if (m_tipo != Banco)
        return {};
    if (db::engineOf(banco) != db::Engine::Postgres)
        return QStringLiteral("--falha banco needs a PostgreSQL plant");
    m_banco = banco;
    QSqlQuery nome(banco);
    if (!nome.exec(QStringLiteral("SELECT current_database()")) || !nome.next())
        return nome.lastError().text();
    m_nomeBanco = nome.value(0).toString();
    // A server's sessions are governed from another of its databases.
    m_conexaoAdmin = QStringLiteral("korva-linha-falha");
    QSqlDatabase admin = QSqlDatabase::cloneDatabase(banco, m_conexaoAdmin);
    admin.setDatabaseName(QStringLiteral("postgres"));
    if (!admin.open())
        return QStringLiteral("--falha banco: ") + admin.lastError().text();
    return {};
}

void FalhaLinha::sessoes(bool aceitar)
{
    QSqlQuery admin(QSqlDatabase::database(m_conexaoAdmin, false));
    QString nome = m_nomeBanco;
    nome.replace(QLatin1Char('"'), QLatin1String("\"\""));
    if (!admin.exec(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2")
                        .arg(nome, aceitar ? QStringLiteral("true") : QStringLiteral("false"))))
        qWarning("korva-linha: %s", qPrintable(admin.lastError().text()));
    if (aceitar)
        return;
    QSqlQuery meu(m_banco);
    const QString pid = meu.exec(QStringLiteral("SELECT pg_backend_pid()")) && meu.next() ? meu.value(0).toString()
                                                                                          : QStringLiteral("0");
    admin.prepare(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                 " WHERE datname = :banco AND pid <> :meu"));
    admin.bindValue(QStringLiteral(":banco"), m_nomeBanco);
    admin.bindValue(QStringLiteral(":meu"), pid.toInt());
    if (!admin.exec())
        qWarning("korva-linha: %s", qPrintable(admin.lastError().text()));
}

void FalhaLinha::caixaConcluida(qsizetype concluidas)
{
    if (m_tipo == Nenhuma || m_aconteceu || concluidas < m_apos)
        return;
    m_aconteceu = true;
    m_emCurso = true;
    const auto fim = [this] {
        m_emCurso = false;
        emit terminou();
    };
    switch (m_tipo) {
    case Banco:
        sessoes(false);
        QTimer::singleShot(m_milissegundos, this, [this, fim] {
            sessoes(true);
            fim();
        });
        break;
    case Impressora:
        m_impressora->ausentar(m_milissegundos);
        QTimer::singleShot(m_milissegundos, this, fim);
        break;
    case Esteira:
        m_alimentador->comandoEsteira(QStringLiteral("reiniciar %1").arg(m_milissegundos));
        // Back once the conveyor has its connection again.
        connect(m_alimentador, &AlimentadorLinha::pronto, this, fim, Qt::SingleShotConnection);
        break;
    case Nenhuma:
        break;
    }
}

MarcaPlanta marcarPlanta()
{
    return { db::scalar(
                 QStringLiteral("SELECT coalesce(max(id_producao_automatica), 0) FROM korva_pcp.producao_automatica"))
                 .toLongLong(),
        db::scalar(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada")).toLongLong() };
}

ConferenciaCaixas conferirCaixas(const MarcaPlanta &antes, const QList<qint64> &preEtiquetasEnviadas)
{
    ConferenciaCaixas conferencia;
    conferencia.enviadas = preEtiquetasEnviadas.size();
    QSet<qint64> comLinha;
    QHash<qint64, int> gravacoes;
    db::Query linhas;
    linhas << "SELECT id_pre_etiqueta, id_lote_entrada, mensagem_erro FROM korva_pcp.producao_automatica"
           << "WHERE id_producao_automatica > :antes";
    linhas.bind(QStringLiteral("antes"), antes.producao).exec();
    while (linhas.next()) {
        const qint64 preEtiqueta = linhas.value(0).toLongLong();
        comLinha.insert(preEtiqueta);
        if (linhas.value(2).toString() == QLatin1String("Gerado Lote Entrada"))
            ++gravacoes[preEtiqueta];
    }
    for (const qint64 preEtiqueta : preEtiquetasEnviadas)
        conferencia.semLinha += comLinha.contains(preEtiqueta) ? 0 : 1;
    for (const int vezes : std::as_const(gravacoes))
        conferencia.gravadasDuasVezes += vezes > 1 ? 1 : 0;
    conferencia.caixasNovas
        = db::scalar(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada")).toLongLong() - antes.caixas;
    return conferencia;
}

} // namespace korva::linha
