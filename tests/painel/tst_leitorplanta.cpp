// The page's reader on real plants (SQLite, and PostgreSQL when the test server answers): it reads through a
// connection that cannot change the plant, sees a committed box by a notice (PostgreSQL) or by polling (SQLite),
// and a review finds a row committed after a higher id. On PostgreSQL, the role korva-db makes for the page.

#include "Aliases.h"
#include "Connection.h"
#include "ConsultasPainel.h"
#include "LeitorPlanta.h"
#include "PlantBuilder.h"
#include "Query.h"
#include "TestPlant.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace korva;
using namespace korva::painel;

namespace {

const QString alias = QStringLiteral("PainelTeste");

qint64 proximoId(const QSqlDatabase &db)
{
    return test::scalarOn(db, QStringLiteral("SELECT nextval('korva_pcp.sq_producao_automatica') FROM dual"))
        .toLongLong();
}

// A recorded box of line 1 under `id`, as a station's transaction writes it.
void gravarCaixa(const QSqlDatabase &db, qint64 id)
{
    QVERIFY(QSqlDatabase(db).transaction());
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, id_linha_producao,"
                             " peso, id_tabela_pcp) VALUES (:id, :numero, 1, 10.5, 101)"));
    q.bindValue(QStringLiteral(":id"), id + 500000);
    q.bindValue(QStringLiteral(":numero"), QStringLiteral("T%1").arg(id));
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    q.prepare(QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao,"
                             " id_lote_entrada, mensagem_erro, data_criacao) VALUES (:id, 1, :lote,"
                             " 'Gerado Lote Entrada', sysdate())"));
    q.bindValue(QStringLiteral(":id"), id);
    q.bindValue(QStringLiteral(":lote"), id + 500000);
    QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
    QVERIFY(QSqlDatabase(db).commit());
}

int caixasHoje(const LeitorPlanta &leitor)
{
    const ProducaoPlanta::EstadoLinha *linha = leitor.producao().estado(1);
    return linha ? linha->caixasHoje : -1;
}

} // namespace

class TestLeitorPlanta : public QObject
{
    Q_OBJECT

private slots:
    void somenteLeitura_data() { test::addEngineRows(); }
    void somenteLeitura()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(db::Engine(engine), true);
        QSqlDatabase leitura = db::openPlantReadOnly(plant->config, QStringLiteral("painel-leitura"));
        for (const QString &mudanca : { QStringLiteral("INSERT INTO korva_pcp.producao_automatica"
                                                       " (id_producao_automatica) VALUES (999999)"),
                 QStringLiteral("UPDATE korva_pcp.linha_producao SET descricao = 'x'"),
                 QStringLiteral("DELETE FROM korva_pcp.lote_entrada") }) {
            QSqlQuery q(leitura);
            QVERIFY2(!q.exec(mudanca), qPrintable(mudanca));
        }
        QSqlQuery q(leitura);
        QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.linha_producao")));
        QVERIFY(q.next() && q.value(0).toInt() > 0);
        q = QSqlQuery();
        leitura = QSqlDatabase();
        db::closePlant(QStringLiteral("painel-leitura"));
    }

    void caixaGravadaChega_data() { test::addEngineRows(); }
    void caixaGravadaChega()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(db::Engine(engine), true);
        db::Aliases::adopt(alias, db::openPlantReadOnly(plant->config, QStringLiteral("painel-teste")));
        {
            LeitorPlanta::Ajustes ajustes;
            ajustes.consultaMs = 50;
            ajustes.revisaoMs = 3600 * 1000; // the test calls the review itself
            LeitorPlanta leitor(alias, ajustes);
            leitor.iniciar();
            QVERIFY(leitor.disponivel());
            QCOMPARE(leitor.avisado(), db::Engine(engine) == db::Engine::Postgres);
            QCOMPARE(leitor.producao().ordemLinhas().size(), 5);
            const int antes = caixasHoje(leitor);
            QVERIFY(antes >= 0);

            QSignalSpy mudou(&leitor, &LeitorPlanta::mudou);
            gravarCaixa(plant->db, proximoId(plant->db));
            QTRY_COMPARE_WITH_TIMEOUT(caixasHoje(leitor), antes + 1, 2000);
            QVERIFY(mudou.count() >= 1);
            QCOMPARE(leitor.producao().estado(1)->ultimas.first().numeroCaixa.left(1), QStringLiteral("T"));

            // Two stations: the higher id commits first, the lower one after the page read past it.
            const qint64 menor = proximoId(plant->db);
            const qint64 maior = proximoId(plant->db);
            gravarCaixa(plant->db, maior);
            QTRY_COMPARE_WITH_TIMEOUT(caixasHoje(leitor), antes + 2, 2000);
            gravarCaixa(plant->db, menor);
            leitor.revisar();
            QCOMPARE(caixasHoje(leitor), antes + 3);
        }
        db::Aliases::release(alias);
        db::closePlant(QStringLiteral("painel-teste"));
    }

    // The server ends the page's session (a restart, an administrator): the plant shows as unavailable, the next
    // review connects again and listens again, and the next box comes by its notice.
    void sessaoEncerradaPeloServidor()
    {
        if (!test::postgresAvailable())
            QSKIP("no PostgreSQL test server");
        auto plant = test::createPlant(db::Engine::Postgres, true);
        db::Aliases::adopt(alias, db::openPlantReadOnly(plant->config, QStringLiteral("painel-teste")));
        {
            LeitorPlanta::Ajustes ajustes;
            ajustes.revisaoMs = 3600 * 1000;
            LeitorPlanta leitor(alias, ajustes);
            leitor.iniciar();
            const int antes = caixasHoje(leitor);
            const qint64 sessao
                = test::scalarOn(db::Aliases::database(alias), QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
            test::scalarOn(plant->db, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(sessao));
            QTRY_VERIFY_WITH_TIMEOUT(
                test::scalarOn(
                    plant->db, QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = %1").arg(sessao))
                        .toInt()
                    == 0,
                5000);
            leitor.revisar();
            if (!leitor.disponivel())
                leitor.revisar();
            QVERIFY(leitor.disponivel());
            gravarCaixa(plant->db, proximoId(plant->db));
            QTRY_COMPARE_WITH_TIMEOUT(caixasHoje(leitor), antes + 1, 3000);
        }
        db::Aliases::release(alias);
        db::closePlant(QStringLiteral("painel-teste"));
    }

    // The role korva-db makes for the page logs in, reads what the page shows and can change nothing, even
    // outside the service's own read-only session.
    void papelDoPainel()
    {
        if (!test::postgresAvailable())
            QSKIP("no PostgreSQL test server");
        auto plant = test::createPlant(db::Engine::Postgres, true);
        const QString papel = QStringLiteral("korva_painel_t%1").arg(QCoreApplication::applicationPid());
        db::PlantBuilder(plant->db).grantPageRole(papel, QStringLiteral("senha-do-teste"));
        // Again: an existing role keeps working (an upgrade replays it).
        db::PlantBuilder(plant->db).grantPageRole(papel, QString());
        {
            db::PlantConfig config = plant->config;
            config.user = papel;
            config.password = QStringLiteral("senha-do-teste");
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("painel-papel"));
            db.setHostName(config.host);
            db.setPort(config.port);
            db.setDatabaseName(config.database);
            db.setUserName(config.user);
            db.setPassword(config.password);
            QVERIFY2(db.open(), qPrintable(db.lastError().text()));
            QSqlQuery q(db);
            QVERIFY2(q.exec(QStringLiteral(
                         "SELECT COUNT(*) FROM korva_pcp.producao_automatica pa"
                         " LEFT JOIN korva_pcp.lote_entrada le ON le.id_lote_entrada = pa.id_lote_entrada"
                         " LEFT JOIN korva_ven.produto pr ON pr.sequencial_produto = le.sequencial_produto")),
                qPrintable(q.lastError().text()));
            QVERIFY(!q.exec(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.parametros")));
            QVERIFY(q.exec(QStringLiteral("SET default_transaction_read_only = off")));
            QVERIFY(!q.exec(QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica)"
                                           " VALUES (1)")));
            QCOMPARE(q.lastError().nativeErrorCode(), QStringLiteral("42501")); // insufficient privilege
            q = QSqlQuery();
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("painel-papel"));
        // Roles belong to the whole server: this one goes with its grants.
        QSqlQuery drop(plant->db);
        QVERIFY2(drop.exec(QStringLiteral("DROP OWNED BY %1").arg(papel)), qPrintable(drop.lastError().text()));
        QVERIFY2(drop.exec(QStringLiteral("DROP ROLE %1").arg(papel)), qPrintable(drop.lastError().text()));
    }
};

QTEST_GUILESS_MAIN(TestLeitorPlanta)
#include "tst_leitorplanta.moc"
