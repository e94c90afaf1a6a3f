// Order resolution: which order and item a box goes to under each rule, both order errors, the production day,
// and the box's tare, on a real plant.

#include "CaixaTeste.h"
#include "CatalogoErros.h"
#include "CommonRoutines.h"
#include "DadosCaixa.h"
#include "DefineDatas.h"
#include "Query.h"
#include "TestPlant.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDriver>
#include <QTest>

#include <sqlite3.h>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

// Runs the fixture statements of a case; :hoje, :ontem, :usuario, :turno_inicio and :turno_fim stand for today,
// yesterday, the database user and a shift of the next two hours (one that does not hold now).
void prepararCaso(const QStringList &sqls)
{
    const QTime agora = QTime::currentTime();
    const QVariantMap valores {
        { QStringLiteral("hoje"), QDate::currentDate().startOfDay() },
        { QStringLiteral("ontem"), QDate::currentDate().addDays(-1).startOfDay() },
        { QStringLiteral("usuario"), db::UsuarioAtual() },
        { QStringLiteral("turno_inicio"), agora.addSecs(3600).toString(QStringLiteral("HH:mm")) },
        { QStringLiteral("turno_fim"), agora.addSecs(7200).toString(QStringLiteral("HH:mm")) },
    };
    for (const QString &sql : sqls) {
        QVariantMap usados;
        for (auto it = valores.cbegin(); it != valores.cend(); ++it)
            if (sql.contains(QRegularExpression(QStringLiteral(":%1\\b").arg(it.key()))))
                usados.insert(it.key(), it.value());
        executar(sql, usados);
    }
}

QString ordem(qint64 id, qint64 linha, const char *programacao, int prioridade, int empresa = 1)
{
    return QStringLiteral("INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao,"
                          " prioridade, operacao, origem, data_programacao, id_linha_producao, codigo_almoxarifado)"
                          " VALUES (%1, %5, 'OP %1', 'A', %4, 'P', 'P', %3, %2, 10)")
        .arg(id)
        .arg(linha == 0 ? QStringLiteral("NULL") : QString::number(linha))
        .arg(QLatin1String(programacao))
        .arg(prioridade)
        .arg(empresa);
}

// An active item of product 123 in an order, 1 to 40 pieces, 0.5 to 1 kg.
QString item(qint64 id, qint64 ordem, int processo = 0)
{
    return QStringLiteral("INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
                          " sequencial_produto, situacao, prioridade_producao, quantidade, tipo_unidade_medida,"
                          " qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso, limite_maximo_peso, id_processo)"
                          " VALUES (%1, %2, 1, 'A', 1, 1000, 'U', 1, 40, 0.5, 1.0, %3)")
        .arg(id)
        .arg(ordem)
        .arg(processo == 0 ? QStringLiteral("NULL") : QString::number(processo));
}

// What the cases change, back to the fixture's state, so that one plant per engine serves every case.
void desfazerCaso()
{
    for (const char *sql : {
             "UPDATE korva_pcp.parametros SET id_tabela_pcp = NULL, utiliza_controle_producao = 0,"
             " hora_inicio_dia = NULL WHERE codigo_empresa = 1",
             "DELETE FROM korva_pcp.parametros WHERE codigo_empresa = 2",
             "DELETE FROM korva.usuario_empresa WHERE codigo_empresa = 2",
             "UPDATE korva_pcp.item_tabela_pcp SET situacao = 'A', id_processo = NULL, tara_embalagem = NULL,"
             " tara_ordem_producao = NULL WHERE id_tabela_pcp IN (100, 200)",
             "DELETE FROM korva_pcp.item_tabela_pcp WHERE id_tabela_pcp >= 300",
             "DELETE FROM korva_pcp.tabela_pcp WHERE id_tabela_pcp >= 300",
             "DELETE FROM korva_pcp.tabela_pcp_turno",
             "DELETE FROM korva_pcp.turno",
             "DELETE FROM korva_pcp.historico_horas_tabela_pcp",
             "UPDATE korva_ven.produto SET tara_carretilha = 2.5 WHERE sequencial_produto = 5",
             "UPDATE korva_pcp.linha_producao SET tipo_processo = NULL WHERE id_linha_producao = 15",
             "DELETE FROM korva_pcp.pre_etiqueta WHERE id_pre_etiqueta = 1501",
             "DELETE FROM korva_pcp.lote_entrada WHERE id_lote_entrada < 500",
             "DELETE FROM korva_pcp.producao_automatica WHERE id_producao_automatica > 4",
         })
        executar(QString::fromLatin1(sql));
}

// Replaces the plant's shift routine by one that answers Null for every order, as some plants' own routine does
// for a visible order.
void rotinaDeTurnoNula(const TestPlant &plant)
{
    if (plant.engine() == db::Engine::Postgres) {
        executar(QStringLiteral("CREATE OR REPLACE FUNCTION korva_pcp.pkg_linha_producao_visualizaopturno("
                                "p_id_tabela_pcp numeric, p_id_linha_producao numeric, p_tipo text) RETURNS integer"
                                " LANGUAGE sql STABLE AS 'SELECT NULL::integer'"));
        return;
    }
    auto *handle = *static_cast<sqlite3 *const *>(plant.db.driver()->handle().data());
    const auto nula = [](sqlite3_context *ctx, int, sqlite3_value **) { sqlite3_result_null(ctx); };
    QCOMPARE(sqlite3_create_function_v2(handle, "pkg_linha_producao_visualizaopturno", 3, SQLITE_UTF8, nullptr, nula,
                 nullptr, nullptr, nullptr),
        SQLITE_OK);
}

const QString pausarItemDoDia = QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET situacao = 'P'"
                                               " WHERE id_item_tabela_pcp = 1001");

} // namespace

class TstResolverOrdem : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;
    std::unique_ptr<TestPlant> m_plant;

    // One plant per engine; each case starts from the fixture's state.
    bool planta(int engine)
    {
        if (m_plant && int(m_plant->engine()) == engine) {
            desfazerCaso();
            return true;
        }
        m_plant.reset();
        m_plant = createPlant(db::Engine(engine));
        if (!m_plant)
            return false;
        m_plant->bindDataBase();
        prepararCaixas();
        return true;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }
    void cleanupTestCase() { m_plant.reset(); }

    void regrasDaOrdem_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<qint64>("linhaJanela");
        QTest::addColumn<qint64>("processo");
        QTest::addColumn<QString>("anterior");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<qint64>("ordemEsperada");
        QTest::addColumn<int>("genericaEsperada");
        QTest::addColumn<int>("diasAtras");
        struct Caso
        {
            const char *nome;
            QStringList preparo;
            QString texto;
            QString erro;
            qint64 ordem = 0;
            int generica = 0;
            int diasAtras = 0;
            qint64 linhaJanela = Linhas::Serial;
            qint64 processo = 0;
            QString anterior = {};
        };
        const QString box = leitura(123, 1001, 12, QStringLiteral("950"));
        const QList<Caso> casos {
            { "the day's programme", {}, box, {}, Caixas::OrdemDoDia },
            { "the company's default order",
                { ordem(300, 0, "NULL", 5), item(3000, 300), pausarItemDoDia,
                    QStringLiteral("UPDATE korva_pcp.parametros SET id_tabela_pcp = 300") },
                box, {}, 300, 1 },
            { "the line's orders by priority when nothing is programmed",
                { ordem(301, Linhas::Serial, "NULL", 2), item(3010, 301), ordem(305, Linhas::Serial, ":ontem", 3),
                    item(3050, 305), pausarItemDoDia },
                box, {}, 301, 1 },
            { "an I line takes the best priority over the day's programme",
                { ordem(310, Caixas::LinhaI, ":hoje", 5), item(3100, 310), ordem(311, Caixas::LinhaI, "NULL", 1),
                    QStringLiteral("UPDATE korva_pcp.tabela_pcp SET origem = 'I' WHERE id_tabela_pcp IN (310, 311)"),
                    item(3110, 311) },
                leitura(123, 3001, 12, QStringLiteral("950")), {}, 311, 1 },
            { "an order the line's shift may not produce now is skipped",
                { ordem(302, Linhas::Serial, ":hoje", 0), item(3020, 302),
                    QStringLiteral("INSERT INTO korva_pcp.turno (id_turno, codigo_empresa, hora_inicio, hora_fim)"
                                   " VALUES (9, 1, :turno_inicio, :turno_fim)"),
                    QStringLiteral("INSERT INTO korva_pcp.tabela_pcp_turno (id_tabela_pcp, id_linha_producao,"
                                   " id_turno) VALUES (302, 10, 9)") },
                box, {}, Caixas::OrdemDoDia },
            { "the selected process narrows the items",
                { ordem(303, Linhas::Serial, "NULL", 9), item(3030, 303, 2),
                    QStringLiteral(
                        "UPDATE korva_pcp.item_tabela_pcp SET id_processo = 1 WHERE id_item_tabela_pcp = 1001") },
                box, {}, 303, 1, 0, Linhas::Serial, 2 },
            { "production control: an order not started is not active",
                { QStringLiteral("UPDATE korva_pcp.parametros SET utiliza_controle_producao = 1") }, box,
                Erros::ERROR_0006.texto },
            { "production control: a started order",
                { QStringLiteral("UPDATE korva_pcp.parametros SET utiliza_controle_producao = 1"),
                    QStringLiteral(
                        "INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp,"
                        " data_inicio) VALUES (1, 100, :hoje)") },
                box, {}, Caixas::OrdemDoDia },
            { "before the day starts the box is yesterday's",
                { QStringLiteral("UPDATE korva_pcp.parametros SET hora_inicio_dia = '24:00'"),
                    ordem(304, Linhas::Serial, ":ontem", 1), item(3040, 304) },
                box, {}, 304, 0, 1 },
            { "the pre-label's order", {}, leitura(123, 2001, 12, QStringLiteral("950")), {},
                Caixas::OrdemDaPreEtiqueta },
            { "a pre-label without order on a line that takes it from there", {},
                leitura(123, 2051, 12, QStringLiteral("950")), Erros::ERROR_0006.texto },
            { "a concluded item",
                { QStringLiteral(
                    "UPDATE korva_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 2001") },
                leitura(123, 2001, 12, QStringLiteral("950")), Erros::ERROR_0016.texto },
            { "a re-labelling line after a recorded box finds no order", {},
                leitura(123, 4001, 12, QStringLiteral("950")), Erros::ERROR_0006.texto, 0, 0, 0, Linhas::Serial, 0,
                box },
            { "TODAS takes the default order of the box's company",
                { QStringLiteral("INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES (:usuario, 2)"),
                    QStringLiteral(
                        "UPDATE korva_pcp.linha_producao SET tipo_processo = 'D' WHERE id_linha_producao = 15"),
                    QStringLiteral("INSERT INTO korva_pcp.parametros (codigo_empresa, producao, id_tabela_pcp)"
                                   " VALUES (2, 1, 600)"),
                    QStringLiteral("UPDATE korva_pcp.parametros SET id_tabela_pcp = 300 WHERE codigo_empresa = 1"),
                    ordem(300, 0, "NULL", 1), item(3000, 300), ordem(600, 0, "NULL", 1, 2), item(6000, 600),
                    QStringLiteral("INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, amostra)"
                                   " VALUES (1501, 15, 'N')") },
                leitura(123, 1501, 12, QStringLiteral("950")), {}, 600, 1, 0, 0 },
        };
        for (const auto &[nome, engine] : motores())
            for (const Caso &c : casos)
                QTest::addRow("%s: %s", qPrintable(nome), c.nome)
                    << engine << c.preparo << c.linhaJanela << c.processo << c.anterior << c.texto << c.erro << c.ordem
                    << c.generica << c.diasAtras;
    }
    void regrasDaOrdem()
    {
        QFETCH(int, engine);
        QFETCH(QStringList, preparo);
        QFETCH(qint64, linhaJanela);
        QFETCH(qint64, processo);
        QFETCH(QString, anterior);
        QFETCH(QString, texto);
        QFETCH(QString, erro);
        QFETCH(qint64, ordemEsperada);
        QFETCH(int, genericaEsperada);
        QFETCH(int, diasAtras);
        QVERIFY(planta(engine));
        prepararCaso(preparo);

        EstacaoSincrona estacao(linhaJanela);
        estacao.execucao.processo.id_processo = processo;
        if (!anterior.isEmpty())
            QVERIFY(estacao.ler(anterior).vERRO.vazio());
        const DadosCaixa caixa = estacao.ler(texto);
        QCOMPARE(caixa.vERRO.texto, erro);
        if (!erro.isEmpty()) {
            QCOMPARE(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString(), erro);
            return;
        }
        QCOMPARE(caixa.ordem.numero_op, QString::number(ordemEsperada));
        QCOMPARE(int(caixa.ordem.generica), genericaEsperada);
        const QVariantMap gravada
            = linha(QStringLiteral("SELECT id_tabela_pcp, data_producao FROM korva_pcp.lote_entrada"
                                   " WHERE id_lote_entrada = :id"),
                { { QStringLiteral("id"), qint64(caixa.gravacao.vIdLoteEntrada) } });
        QCOMPARE(gravada.value(QStringLiteral("id_tabela_pcp")).toLongLong(), ordemEsperada);
        QCOMPARE(db::Query::toDateTime(gravada.value(QStringLiteral("data_producao"))),
            QDate::currentDate().addDays(-diasAtras).startOfDay());
    }

    void turnoNuloEhVisivel_data() { addEngineRows(); }
    void turnoNuloEhVisivel()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        rotinaDeTurnoNula(*m_plant);
        const auto reabrir = qScopeGuard([this] { m_plant.reset(); }); // the next case gets the plant's routine back
        EstacaoSincrona estacao;
        const DadosCaixa caixa = estacao.ler(leitura(123, 1001, 12, QStringLiteral("950")));
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        QCOMPARE(caixa.ordem.numero_op, QString::number(Caixas::OrdemDoDia));
    }

    // A destination lookup that fails leaves piece control and slaughter-date production off, and the box is
    // recorded in the same transaction (on PostgreSQL the failed statement must not abort it).
    void destinoIlegivel_data() { addEngineRows(); }
    void destinoIlegivel()
    {
        QFETCH(int, engine);
        QVERIFY(planta(engine));
        const auto reabrir = qScopeGuard([this] { m_plant.reset(); }); // the next case gets the column back
        executar(QStringLiteral("UPDATE korva_pec.destino_abate SET utiliza_controle_peca = 1"));
        executar(QStringLiteral("ALTER TABLE korva_pec.destino_abate RENAME COLUMN data_producao_data_abate"
                                " TO data_producao_abate_renomeada"));
        EstacaoSincrona estacao;
        const DadosCaixa caixa = estacao.ler(leitura(123, 1001, 12, QStringLiteral("950")));
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        QVERIFY(!caixa.ordem.utilizaControlePC);
        QVERIFY(!caixa.ordem.DataProducaoDataAbate);
        QCOMPARE(linha(QStringLiteral("SELECT id_tabela_pcp FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id"),
                     { { QStringLiteral("id"), qint64(caixa.gravacao.vIdLoteEntrada) } })
                     .value(QStringLiteral("id_tabela_pcp"))
                     .toLongLong(),
            qint64(Caixas::OrdemDoDia));
    }

    // The production day turns at the company's day start, compared as "HH:mm".
    void diaDeProducao_data()
    {
        QTest::addColumn<QVariant>("inicio");
        QTest::addColumn<QTime>("hora");
        QTest::addColumn<int>("dias");
        QTest::newRow("05:59 before a 06:00 start") << QVariant(QStringLiteral("06:00")) << QTime(5, 59, 59) << -1;
        QTest::newRow("06:00 at a 06:00 start") << QVariant(QStringLiteral("06:00")) << QTime(6, 0) << 0;
        QTest::newRow("midnight") << QVariant(QStringLiteral("06:00")) << QTime(0, 0) << -1;
        QTest::newRow("no day start") << QVariant(QMetaType(QMetaType::QString)) << QTime(0, 1) << 0;
        QTest::newRow("empty day start") << QVariant(QString()) << QTime(0, 1) << 0;
    }
    void diaDeProducao()
    {
        QFETCH(QVariant, inicio);
        QFETCH(QTime, hora);
        QFETCH(int, dias);
        const QDate dia(2024, 3, 1);
        QCOMPARE(diaProducao(inicio, QDateTime(dia, hora)), dia.addDays(dias));
    }

    // The tare subtracted from the scale's weight and written with the box.
    void tara_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QStringList>("preparo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("taraTotal");
        QTest::addColumn<double>("taraEmbalagem");
        QTest::addColumn<double>("taraCaixa");
        struct Caso
        {
            const char *nome;
            QStringList preparo;
            QString texto;
            double taraTotal;
            double taraEmbalagem;
            double taraCaixa;
        };
        const QList<Caso> casos {
            { "the packaging's box", {}, leitura(200, 1001, 10, QStringLiteral("20000")), 0.5, 0, 0.5 },
            { "plastic wrap: the pieces' plastic only", {}, leitura(600, 1001, 10, QStringLiteral("8000")), 0.165, 0.15,
                0.45 },
            { "CCO: the product's trolley and the company's hook", {}, leitura(500, 1001, 10, QStringLiteral("20000")),
                3.8, 0, 0.5 },
            { "CCO without a trolley of its own: the company's",
                { QStringLiteral("UPDATE korva_ven.produto SET tara_carretilha = NULL WHERE sequencial_produto = 5") },
                leitura(500, 1001, 10, QStringLiteral("20000")), 4.3, 0, 0.5 },
            { "the order item's tares",
                { QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET tara_embalagem = 0.1, tara_ordem_producao = 0.7"
                                 " WHERE id_item_tabela_pcp = 1002") },
                leitura(200, 1001, 10, QStringLiteral("20000")), 0.8, 0.1, 0.7 },
        };
        for (const auto &[nome, engine] : motores())
            for (const Caso &c : casos)
                QTest::addRow("%s: %s", qPrintable(nome), c.nome)
                    << engine << c.preparo << c.texto << c.taraTotal << c.taraEmbalagem << c.taraCaixa;
    }
    void tara()
    {
        QFETCH(int, engine);
        QFETCH(QStringList, preparo);
        QFETCH(QString, texto);
        QFETCH(double, taraTotal);
        QFETCH(double, taraEmbalagem);
        QFETCH(double, taraCaixa);
        QVERIFY(planta(engine));
        prepararCaso(preparo);
        EstacaoSincrona estacao;
        const DadosCaixa caixa = estacao.ler(texto);
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        const QVariantMap gravada
            = linha(QStringLiteral("SELECT * FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id"),
                { { QStringLiteral("id"), qint64(caixa.gravacao.vIdLoteEntrada) } });
        QCOMPARE(gravada.value(QStringLiteral("tara_total")).toDouble(), taraTotal);
        QCOMPARE(gravada.value(QStringLiteral("tara_embalagem")).toDouble(), taraEmbalagem);
        QCOMPARE(gravada.value(QStringLiteral("tara_caixa")).toDouble(), taraCaixa);
        const double lido = texto.section(QLatin1Char('%'), 1).chopped(1).toDouble() / 1000;
        QCOMPARE(gravada.value(QStringLiteral("peso")).toDouble(), std::round((lido - taraTotal) * 1000) / 1000);
    }
};

QTEST_GUILESS_MAIN(TstResolverOrdem)
#include "tst_resolverordem.moc"
