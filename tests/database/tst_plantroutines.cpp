// The plant's server routines answer the same on both engines: PL/pgSQL on PostgreSQL, C++ functions on SQLite.

#include "Connection.h"
#include "Error.h"
#include "Query.h"
#include "TestPlant.h"

#include <QTest>

#include <algorithm>
#include <functional>

using namespace korva;
using namespace korva::db;

namespace {

using Bindings = QList<QPair<QString, QVariant>>;

// The first column of the first row of a statement on the plant's connection.
QVariant ask(const QSqlDatabase &db, const QString &sql, const Bindings &bindings = {})
{
    // Each named value is bound, the statement is executed, and the first column of the first row
    // is returned, or an invalid QVariant when there is no row. A failing statement surfaces as a
    // DatabaseError, which realErrorsAreTranslated catches.
    Query query(db);
    query << sql;
    for (const auto &[name, value] : bindings)
        query.bind(name, value);
    query.exec();
    return query.next() ? query.value(0) : QVariant();
}

// This is used for routines called as SELECT ... FROM dual purely for their effect, so the
// returned value is discarded.
void run(const QSqlDatabase &db, const QString &sql, const Bindings &bindings = {})
{
    ask(db, sql, bindings);
}

// A second connection to the same plant: session values must not leak into it.
class OtherSession
{
public:
    // The "-other" suffix gives this session its own connection name, so opening it does not take
    // over the plant's connection.
    explicit OtherSession(const test::TestPlant &plant)
        : m_name(plant.connectionName + QStringLiteral("-other"))
    {
        db = openPlant(plant.config, m_name);
    }
    ~OtherSession()
    {
        // The handle is released first, so no QSqlDatabase copy of the named connection is still
        // held while closePlant runs.
        db = QSqlDatabase();
        closePlant(m_name);
    }
    QSqlDatabase db;

private:
    QString m_name;
};

// Data rows for every available engine, so that one table of cases runs on both: calls add(engine name, engine).
void forEachEngine(const std::function<void(const char *, int)> &add)
{
    // SQLite rows are always added. PostgreSQL rows are added only when test::postgresAvailable()
    // reports a server. Row names begin with the engine name.
    add("sqlite", int(Engine::Sqlite));
    if (test::postgresAvailable())
        add("postgresql", int(Engine::Postgres));
}

} // namespace

class TestPlantRoutines : public QObject
{
    Q_OBJECT
private slots:
    void sessionCompanyBelongsToTheConnection_data() { test::addEngineRows(); }
    // Setting NULL reads back as null, while 2 and 0 read back as numbers, so zero is kept
    // distinct from null. A value of 7 set by another session leaves this session's 0 untouched.
    void sessionCompanyBelongsToTheConnection()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        // openPlant's session set-up already ran set_nls_parameters and set the default company.
        run(plant->db, QStringLiteral("SELECT set_nls_parameters() AS ok FROM dual"));
        run(plant->db, QStringLiteral("SELECT pkg_korva_set_empresa(NULL) AS ok FROM dual"));
        QVERIFY(ask(plant->db, QStringLiteral("SELECT pkg_korva_get_empresa() AS empresa FROM dual")).isNull());

        run(plant->db, QStringLiteral("SELECT pkg_korva_set_empresa(:empresa) AS ok FROM dual"),
            { { "empresa", 2.0 } });
        QCOMPARE(ask(plant->db, QStringLiteral("SELECT pkg_korva_get_empresa() AS empresa FROM dual")).toDouble(), 2.0);
        run(plant->db, QStringLiteral("SELECT pkg_korva_set_empresa(:empresa) AS ok FROM dual"), { { "empresa", 0 } });
        QCOMPARE(ask(plant->db, QStringLiteral("SELECT pkg_korva_get_empresa() AS empresa FROM dual")).toDouble(), 0.0);

        OtherSession other(*plant);
        run(other.db, QStringLiteral("SELECT pkg_korva_set_empresa(:empresa) AS ok FROM dual"), { { "empresa", 7 } });
        QCOMPARE(ask(plant->db, QStringLiteral("SELECT pkg_korva_get_empresa() AS empresa FROM dual")).toDouble(), 0.0);
        QCOMPARE(ask(other.db, QStringLiteral("SELECT pkg_korva_get_empresa() AS empresa FROM dual")).toDouble(), 7.0);
    }

    void clockAndUser_data() { test::addEngineRows(); }
    void clockAndUser()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        // The one-second margin on each side allows for the server clock's resolution and the time
        // the query takes.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QDateTime server
            = Query::toDateTime(ask(plant->db, QStringLiteral("SELECT sysdate() AS agora FROM dual")));
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        QVERIFY2(server >= before && server <= after, qPrintable(server.toString(Qt::ISODateWithMs)));
        // The database user is reported upper-cased, whatever case the configuration holds.
        QCOMPARE(ask(plant->db, QStringLiteral("SELECT usuario_banco() AS usuario FROM dual")).toString(),
            plant->config.user.toUpper());
    }

    // Raw engine texts are run through pkg_erro_mensagem_erro, which looks them up against the
    // fragments in korva.mensagem_erro. Matching is case-sensitive, unknown text comes back
    // unchanged and null stays null. Every case is crossed with every available engine.
    void errorMessages_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QVariant>("raw");
        QTest::addColumn<QVariant>("expected");
        const QString unique = QStringLiteral("Registro já cadastrado. Verifique os dados informados.");
        const QString foreign
            = QStringLiteral("O registro está ligado a outros registros e não pode ser alterado ou excluído.");
        struct Case
        {
            const char *name;
            QVariant raw;
            QVariant expected;
        };
        const QList<Case> cases {
            { "postgresql unique",
                QStringLiteral("ERROR:  duplicate key value violates unique constraint \"empresa_pkey\"\n(23505)"),
                unique },
            { "sqlite unique", QStringLiteral("UNIQUE constraint failed: empresa.codigo_empresa Unable to fetch row"),
                unique },
            // both fragments present: the longer, more specific one wins
            { "longest fragment", QStringLiteral("database is locked; update violates foreign key constraint \"fk\""),
                foreign },
            { "case matters", QStringLiteral("unique CONSTRAINT FAILED"), QStringLiteral("unique CONSTRAINT FAILED") },
            { "unknown text unchanged", QStringLiteral("Falha desconhecida"), QStringLiteral("Falha desconhecida") },
            { "null", QVariant(), QVariant() },
        };
        // Row names take the form "engine: case", for example "sqlite: null".
        forEachEngine([&](const char *engineName, int engine) {
            for (const Case &c : cases)
                QTest::addRow("%s: %s", engineName, c.name) << int(engine) << c.raw << c.expected;
        });
    }
    void errorMessages()
    {
        QFETCH(int, engine);
        QFETCH(QVariant, raw);
        QFETCH(QVariant, expected);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        // an empty fragment would be contained in every text; it must match nothing
        run(plant->db,
            QStringLiteral("INSERT INTO korva.mensagem_erro (id_mensagem_erro, fragmento, mensagem)"
                           " VALUES (100, '', 'Nunca mostrada')"));
        const QVariant message
            = ask(plant->db, QStringLiteral("SELECT pkg_erro_mensagem_erro(:erro) AS mensagem FROM dual"),
                { { "erro", raw.isNull() ? QVariant(QMetaType(QMetaType::QString)) : raw } });
        // Both nullness and text are checked, because toString() on a null gives an empty string
        // and the text check alone could not tell them apart.
        QCOMPARE(message.isNull(), expected.isNull());
        QCOMPARE(message.toString(), expected.toString());
    }

    // The engine's own text for a real failure, as the error window receives it, gets a message.
    void realErrorsAreTranslated_data() { test::addEngineRows(); }
    // The first insert takes key 1. Repeating it fails with the engine's own unique-violation
    // text, and leaving razao_social null fails as a required field. Each failure text must
    // translate to its message.
    void realErrorsAreTranslated()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        const QString insert
            = QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, :nome)");
        run(plant->db, insert, { { "nome", QStringLiteral("Primeira") } });
        const auto translate = [&](const QString &statement, const Bindings &bindings) {
            try {
                run(plant->db, statement, bindings);
            } catch (const DatabaseError &e) {
                return ask(plant->db, QStringLiteral("SELECT pkg_erro_mensagem_erro(:erro) AS mensagem FROM dual"),
                    { { "erro", e.message() } })
                    .toString();
            }
            // If the statement succeeds, "no failure" is returned, which differs from every
            // expected message, so the row fails visibly.
            return QStringLiteral("no failure");
        };
        QCOMPARE(translate(insert, { { "nome", QStringLiteral("Segunda") } }),
            QStringLiteral("Registro já cadastrado. Verifique os dados informados."));
        QCOMPARE(translate(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social)"
                                          " VALUES (2, :nome)"),
                     { { "nome", QVariant(QMetaType(QMetaType::QString)) } }),
            QStringLiteral("Campo obrigatório não informado."));
    }

    void accountingInconsistenciesOfTheUser_data() { test::addEngineRows(); }
    // Pending rows are inserted for the connected user (ids 2 and 1) and for another user (id 3).
    // The first routine copies only the current user's rows into the listing, and the second
    // clears only that user's pending rows, leaving the other user's one.
    void accountingInconsistenciesOfTheUser()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        const QString user = ask(plant->db, QStringLiteral("SELECT usuario_banco() AS u FROM dual")).toString();
        const QString pending = QStringLiteral(
            "INSERT INTO korva_fis.inconsistencia_contabil_pendente (id_inconsistencia, usuario, codigo_empresa,"
            " especie, documento, descricao_erro) VALUES (:id, :usuario, 1, 'NF', :documento, 'Conta não encontrada')");
        // The ids are inserted out of order. The listing is sorted by documento, so it reads 100
        // then 200 either way.
        run(plant->db, pending, { { "id", 2 }, { "usuario", user }, { "documento", "200" } });
        run(plant->db, pending, { { "id", 1 }, { "usuario", user }, { "documento", "100" } });
        run(plant->db, pending, { { "id", 3 }, { "usuario", "OUTRO" }, { "documento", "300" } });

        const QString grava
            = QStringLiteral("SELECT pkg_inconsistencia_contabil_grava_inconsistencia() AS ok FROM dual");
        run(plant->db, grava);
        // The second call must not duplicate the rows; two documents, not four, are expected.
        run(plant->db, grava); // asked twice, listed once
        Query list(plant->db);
        list << "SELECT documento, usuario FROM korva_fis.inconsistencia_contabilizacao ORDER BY documento";
        list.exec();
        QStringList documents;
        while (list.next()) {
            documents << list.value(0).toString();
            QCOMPARE(list.value(1).toString(), user);
        }
        QCOMPARE(documents, (QStringList { "100", "200" }));

        run(plant->db, QStringLiteral("SELECT pkg_inconsistencia_contabil_zera_inconsistencia() AS ok FROM dual"));
        QCOMPARE(ask(plant->db,
                     QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabil_pendente"
                                    " WHERE usuario = :u"),
                     { { "u", user } })
                     .toInt(),
            0);
        QCOMPARE(
            ask(plant->db, QStringLiteral("SELECT COUNT(*) FROM korva_fis.inconsistencia_contabil_pendente")).toInt(),
            1);
    }

    void allowedCompaniesOfTheUser_data() { test::addEngineRows(); }
    // The demo data grants the connected user companies 1 and 2. The row added for 'OUTRO' with
    // company 9 must not appear in the view, and deleting the company 2 row removes it from the
    // list.
    void allowedCompaniesOfTheUser()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        run(plant->db,
            QStringLiteral("INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES ('OUTRO', 9)"));
        const auto allowed = [&] {
            Query query(plant->db);
            query << "SELECT codigo_empresa FROM korva.empresas_permitidas ORDER BY codigo_empresa";
            query.exec();
            QList<int> companies;
            while (query.next())
                companies << query.value(0).toInt();
            return companies;
        };
        QCOMPARE(allowed(), (QList<int> { 1, 2 }));
        run(plant->db, QStringLiteral("DELETE FROM korva.usuario_empresa WHERE codigo_empresa = 2"));
        QCOMPARE(allowed(), (QList<int> { 1 }));
    }

    void storedScalePortAndLayoutUse_data() { test::addEngineRows(); }
    // Only the named scale item gets the port, stored exactly as given in lower case, while item 2
    // stays null. In the same way, only layout 2 gets a usage time, within a second of the call,
    // while layout 1 stays null.
    void storedScalePortAndLayoutUse()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        run(plant->db,
            QStringLiteral(
                "SELECT pkg_parametro_balanca_item_setar_porta_serial_balanca(:item, :porta) AS ok FROM dual"),
            { { "item", 1.0 }, { "porta", "com7" } });
        QCOMPARE(ask(plant->db,
                     QStringLiteral("SELECT porta FROM korva_pcp.parametro_balanca_item"
                                    " WHERE id_parametro_balanca_item = 1"))
                     .toString(),
            QStringLiteral("com7"));
        QVERIFY(ask(plant->db,
            QStringLiteral("SELECT porta FROM korva_pcp.parametro_balanca_item"
                           " WHERE id_parametro_balanca_item = 2"))
                    .isNull());

        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        run(plant->db, QStringLiteral("SELECT pkg_layout_exp_setar_data_utilizacao(:id) AS ok FROM dual"),
            { { "id", 2.0 } });
        const QDateTime used = Query::toDateTime(
            ask(plant->db, QStringLiteral("SELECT data_utilizacao FROM korva_ven.layout_exp WHERE id_layout_exp = 2")));
        QVERIFY(used >= before && used <= QDateTime::currentDateTime().addSecs(1));
        QVERIFY(
            ask(plant->db, QStringLiteral("SELECT data_utilizacao FROM korva_ven.layout_exp WHERE id_layout_exp = 1"))
                .isNull());
    }

    // Each history letter becomes one hours row for order 7. "y" starts a day earlier, "t" and "c"
    // start today, and "c" closes one second after it starts. The expected state follows the
    // latest run and the order's situacao.
    void orderStateFromItsHours_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("history"); // runs: "t" today open, "y" yesterday open, "c" closed; oldest first
        QTest::addColumn<QString>("situacao");
        QTest::addColumn<QVariant>("state");
        QTest::addColumn<QVariant>("historyState");
        struct Case
        {
            const char *name;
            const char *history;
            const char *situacao;
            QVariant state;
            QVariant historyState;
        };
        // Worked: with "tc", the latest run is closed, giving "Parada" and a null history state.
        // With "ct", the latest run is open today, giving "Iniciada" and "S".
        const QList<Case> cases {
            { "never started", "", "A", QStringLiteral("Não Iniciada"), QVariant() },
            { "running since today", "t", "A", QStringLiteral("Iniciada"), QStringLiteral("S") },
            { "carried over from yesterday", "y", "A", QStringLiteral("Iniciada"), QStringLiteral("A") },
            { "stopped", "tc", "A", QStringLiteral("Parada"), QVariant() },
            { "restarted after a stop", "ct", "A", QStringLiteral("Iniciada"), QStringLiteral("S") },
            { "concluded", "t", "C", QStringLiteral("Concluída"), QStringLiteral("S") },
        };
        forEachEngine([&](const char *engineName, int engine) {
            for (const Case &c : cases)
                QTest::addRow("%s: %s", engineName, c.name)
                    << int(engine) << QString::fromLatin1(c.history) << QString::fromLatin1(c.situacao) << c.state
                    << c.historyState;
        });
    }
    void orderStateFromItsHours()
    {
        QFETCH(int, engine);
        QFETCH(QString, history);
        QFETCH(QString, situacao);
        QFETCH(QVariant, state);
        QFETCH(QVariant, historyState);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        run(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao)"
                           " VALUES (7, 1, :situacao)"),
            { { "situacao", situacao } });
        const QDateTime now = QDateTime::currentDateTime();
        int id = 0;
        for (const QChar kind : history) {
            ++id;
            // later runs start later, so that the last one written is the latest; today's stay today
            const QDateTime start = kind == QLatin1Char('y')
                ? now.addDays(-1)
                : std::max(now.addSecs(id - 10), QDateTime(now.date(), QTime(0, 0)));
            const QVariant end
                = kind == QLatin1Char('c') ? QVariant(start.addSecs(1)) : QVariant(QMetaType(QMetaType::QDateTime));
            run(plant->db,
                QStringLiteral("INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp,"
                               " data_inicio, data_fim) VALUES (:id, 7, :inicio, :fim)"),
                { { "id", id }, { "inicio", start }, { "fim", end } });
        }
        // The routine name is spliced into the SQL, and the order id is bound as a double.
        const auto asked = [&](const char *routine, double order) {
            return ask(plant->db, QStringLiteral("SELECT %1(:op) AS r FROM dual").arg(QLatin1String(routine)),
                { { "op", order } });
        };
        const QVariant gotState = asked("pkg_historico_horas_tabela_pcp_situacao_tabela_pcp", 7);
        const QVariant gotHistory = asked("pkg_historico_horas_tabela_pcp_situacao_historico", 7);
        QCOMPARE(gotState.toString(), state.toString());
        QCOMPARE(gotHistory.isNull(), historyState.isNull());
        QCOMPARE(gotHistory.toString(), historyState.toString());
        QVERIFY(asked("pkg_historico_horas_tabela_pcp_situacao_tabela_pcp", 8).isNull()); // unknown order
    }

    void orderVisibleOnShift_data() { test::addEngineRows(); }
    // The shifts are placed around the current time. Worked at 10:00: shift 1 runs 09:00–11:00 and
    // holds now, shift 2 runs 11:00–12:00 and does not, and shift 3 runs 09:00–08:00 across
    // midnight, which holds 10:00. An order is hidden only on a line where none of its shifts hold
    // now.
    void orderVisibleOnShift()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        const QTime now = QTime::currentTime();
        const auto hhmm = [&](int hours) { return now.addSecs(hours * 3600).toString(QStringLiteral("HH:mm")); };
        // shift 1 holds now, shift 2 does not, shift 3 runs past midnight around the clock except two hours
        const QList<std::tuple<int, QString, QString>> shifts { { 1, hhmm(-1), hhmm(1) }, { 2, hhmm(1), hhmm(2) },
            { 3, hhmm(-1), hhmm(-2) } };
        for (const auto &[id, start, end] : shifts)
            run(plant->db,
                QStringLiteral("INSERT INTO korva_pcp.turno (id_turno, hora_inicio, hora_fim)"
                               " VALUES (:id, :inicio, :fim)"),
                { { "id", id }, { "inicio", start }, { "fim", end } });
        const QString restrict
            = QStringLiteral("INSERT INTO korva_pcp.tabela_pcp_turno (id_tabela_pcp, id_linha_producao, id_turno)"
                             " VALUES (:op, 1, :turno)");
        run(plant->db, restrict, { { "op", 11 }, { "turno", 1 } });
        run(plant->db, restrict, { { "op", 12 }, { "turno", 2 } });
        run(plant->db, restrict, { { "op", 13 }, { "turno", 3 } });
        // Order 14 is restricted to a shift that does not hold now and to one that does, and it
        // must still be visible.
        run(plant->db, restrict, { { "op", 14 }, { "turno", 2 } });
        run(plant->db, restrict, { { "op", 14 }, { "turno", 1 } });
        run(plant->db, restrict, { { "op", 15 }, { "turno", 99 } }); // restricted to a shift that does not exist

        const auto visible = [&](int order, int line) {
            return ask(plant->db,
                QStringLiteral("SELECT pkg_linha_producao_visualizaopturno(:op, :linha, 'I') AS v FROM dual"),
                { { "op", order }, { "linha", line } });
        };
        QCOMPARE(visible(10, 1).toInt(), 1); // no restriction
        QCOMPARE(visible(12, 2).toInt(), 1); // restricted on another line only
        QCOMPARE(visible(11, 1).toInt(), 1);
        const QVariant hidden = visible(12, 1);
        QVERIFY(!hidden.isNull()); // hidden is 0: the order queries take Null as visible
        QCOMPARE(hidden.toInt(), 0);
        QCOMPARE(visible(13, 1).toInt(), 1);
        QCOMPARE(visible(14, 1).toInt(), 1);
        QCOMPARE(visible(15, 1).toInt(), 0);
    }

    // The format letters are filled in from the date, product and sequence. Null or empty format
    // gives the default label, and a missing date gives null. Repeated letters set a minimum
    // width, padded with zeros; longer values are kept whole, as 12345 under "SS" shows. Other
    // characters are copied as they are.
    void lotLabel_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QVariant>("date");
        QTest::addColumn<QVariant>("product");
        QTest::addColumn<QVariant>("sequence");
        QTest::addColumn<QVariant>("format");
        QTest::addColumn<QVariant>("expected");
        const QVariant noText(QMetaType(QMetaType::QString));
        struct Case
        {
            const char *name;
            QVariant date;
            QVariant product;
            QVariant sequence;
            QVariant format;
            QVariant expected;
        };
        // Worked: 5 March 2026 is day 31 + 28 + 5 = 64 of the year, hence "064" under "JJJ".
        const QDateTime march5(QDate(2026, 3, 5), QTime(10, 30));
        const QList<Case> cases {
            { "default format", march5, "123", 7, noText, "050326-007" },
            { "empty format", march5, "123", 7, "", "050326-007" },
            { "every field", march5, "AB", 12345, "AAAAJJJ/PPPP-SS x", "2026064/00AB-12345 x" },
            { "product trimmed, short year", QDateTime(QDate(2026, 12, 31), QTime()), " 42 ", 3, "PPPPP.A.S",
                "00042.6.3" },
            { "sequence truncated", march5, "1", 2.9, "SSS", "002" },
            { "null sequence and product", march5, noText, QVariant(QMetaType(QMetaType::Double)), "P-SS", "0-00" },
            { "no date", QVariant(QMetaType(QMetaType::QDateTime)), "1", 1, "DDMMAA", QVariant() },
        };
        forEachEngine([&](const char *engineName, int engine) {
            for (const Case &c : cases)
                QTest::addRow("%s: %s", engineName, c.name)
                    << int(engine) << c.date << c.product << c.sequence << c.format << c.expected;
        });
    }
    void lotLabel()
    {
        QFETCH(int, engine);
        QFETCH(QVariant, date);
        QFETCH(QVariant, product);
        QFETCH(QVariant, sequence);
        QFETCH(QVariant, format);
        QFETCH(QVariant, expected);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        const QVariant label = ask(plant->db,
            QStringLiteral(
                "SELECT pkg_lote_separacao_etiqueta_lote(:data, :produto, :sequencia, :formato) AS e FROM dual"),
            { { "data", date }, { "produto", product }, { "sequencia", sequence }, { "formato", format } });
        QCOMPARE(label.isNull(), expected.isNull());
        QCOMPARE(label.toString(), expected.toString());
    }

    // The arguments are product, net weight, pieces, boxes and order tare, in that order. The demo
    // plant supplies products 1 and 5. An order tare is added in place of the packaging, an
    // unknown product adds nothing to its net weight, and all-null inputs give 0.
    void grossWeight_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QVariantList>("arguments"); // product, net weight, pieces, boxes, order tare
        QTest::addColumn<double>("expected");
        const QVariant none(QMetaType(QMetaType::Double));
        struct Case
        {
            const char *name;
            QVariantList arguments;
            double expected;
        };
        const QList<Case> cases {
            { "packaging tare of one box", { 1, 0, 10, 1, 0 }, 0.45 },
            { "plastic wrap per piece", { 5, 0, 10, 1, 0 }, 0.6 },
            { "order tare replaces the packaging", { 1, 20, 3, 1, 0.5 }, 20.5 },
            { "two boxes", { 5, 0, 0, 2, 0 }, 0.9 },
            { "unknown product", { 99, 1, 1, 1, none }, 1 },
            { "all null", { 5, none, none, none, none }, 0 },
            { "rounded to grams, halves up", { 99, 1.2345, 0, 0, 0 }, 1.235 },
            { "negative halves away from zero", { 99, -1.2345, 0, 0, 0 }, -1.235 },
        };
        forEachEngine([&](const char *engineName, int engine) {
            for (const Case &c : cases)
                QTest::addRow("%s: %s", engineName, c.name) << int(engine) << c.arguments << c.expected;
        });
    }
    void grossWeight()
    {
        QFETCH(int, engine);
        QFETCH(QVariantList, arguments);
        QFETCH(double, expected);
        auto plant = test::createPlant(Engine(engine), true);
        QVERIFY(plant);
        const QVariant weight = ask(plant->db,
            QStringLiteral("SELECT peso_bruto_produto(:produto, :liquido, :pecas, :caixas, :tara) AS p"
                           " FROM dual"),
            { { "produto", arguments[0] }, { "liquido", arguments[1] }, { "pecas", arguments[2] },
                { "caixas", arguments[3] }, { "tara", arguments[4] } });
        QCOMPARE(weight.toDouble(), expected);
    }

    void cancelledBoxLeavesItsReason_data() { test::addEngineRows(); }
    // The package variables are read and written by name through set/get. A box deleted while the
    // cancelling flag is 1 is copied, with its reason, user and time, into the not-printed table.
    // Deleting a box after the flag returns to 0 records nothing, and names the package does not
    // hold raise DatabaseError.
    void cancelledBoxLeavesItsReason()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        const QString user = ask(plant->db, QStringLiteral("SELECT usuario_banco() AS u FROM dual")).toString();
        run(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso)"
                           " VALUES (5, '00000005', 12.5)"));
        run(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, peso)"
                           " VALUES (6, '00000006', 13)"));
        const QString set = QStringLiteral("SELECT pkg_lote_entrada_set(:nome, :valor) AS ok FROM dual");
        const QString get = QStringLiteral("SELECT pkg_lote_entrada_get(:nome) AS v FROM dual");
        QVERIFY(ask(plant->db, get, { { "nome", "v_cancelando_impressao" } }).isNull());

        run(plant->db, set, { { "nome", "v_cancelando_impressao" }, { "valor", 1 } });
        // The reason is set under an upper-case name and still ends up in the cancellation record.
        run(plant->db, set, { { "nome", "V_MOTIVO_NAO_IMPRESSAO" }, { "valor", "04-Falha na impressão" } });
        // The numeric 1 comes back from get as the text "1".
        QCOMPARE(ask(plant->db, get, { { "nome", "v_cancelando_impressao" } }).toString(), QStringLiteral("1"));
        {
            OtherSession other(*plant); // package variables belong to the session
            QVERIFY(ask(other.db, get, { { "nome", "v_cancelando_impressao" } }).isNull());
        }
        run(plant->db, QStringLiteral("DELETE FROM korva_pcp.lote_entrada WHERE id_lote_entrada = 5"));
        // The flag is reset before box 6 is deleted, so only box 5 may appear in the record.
        run(plant->db, set, { { "nome", "v_cancelando_impressao" }, { "valor", 0 } });
        run(plant->db, QStringLiteral("DELETE FROM korva_pcp.lote_entrada WHERE id_lote_entrada = 6"));

        Query record(plant->db);
        record << "SELECT id_lote_entrada, numero_caixa, peso, motivo, usuario, data_cancelamento"
               << "FROM korva_pcp.lote_entrada_nao_impressa";
        record.exec();
        QVERIFY(record.next());
        QCOMPARE(record.value(0).toInt(), 5);
        QCOMPARE(record.value(1).toString(), QStringLiteral("00000005"));
        QCOMPARE(record.value(2).toDouble(), 12.5);
        QCOMPARE(record.value(3).toString(), QStringLiteral("04-Falha na impressão"));
        QCOMPARE(record.value(4).toString(), user);
        QVERIFY(record.dateTime(QStringLiteral("data_cancelamento")).isValid());
        QVERIFY(!record.next()); // the box deleted outside a cancellation left nothing

        QVERIFY_THROWS_EXCEPTION(DatabaseError, run(plant->db, set, { { "nome", "v_outra" }, { "valor", 1 } }));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, ask(plant->db, get, { { "nome", "v_outra" } }));
    }

    void lotAccountEntry_data() { test::addEngineRows(); }
    // Calling the routine twice with identical values gives two ledger rows, ids 1 and 2, and no
    // merge. The null arguments leave id_nota_fiscal null, and the literal 'S' and 0 arguments
    // appear as entrada_saida and estorno.
    void lotAccountEntry()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        const QString incluir = QStringLiteral(
            "SELECT pkg_conta_corrente_lote_incluir(:lote, null, null, null, null, null, :produto, :almoxarifado,"
            " :caixa, :data, :peso, :lote_origem, :tipo, :especie, null, 'S', 0) AS ok FROM dual");
        const QDateTime production(QDate(2026, 3, 5), QTime(0, 0));
        const Bindings values { { "lote", 40.0 }, { "produto", 1.0 }, { "almoxarifado", 10.0 }, { "caixa", "00000040" },
            { "data", production }, { "peso", 19.875 }, { "lote_origem", 40.0 }, { "tipo", 2.0 },
            { "especie", "REP" } };
        run(plant->db, incluir, values);
        run(plant->db, incluir, values);

        Query entries(plant->db);
        entries << "SELECT id_conta_corrente_lote, id_lote_entrada, id_nota_fiscal, sequencial_produto,"
                << " codigo_almoxarifado, numero_caixa, data_movimento, peso, id_lote_origem, tipo_movimento,"
                << " especie_movimento, entrada_saida, estorno, usuario_criacao, data_criacao"
                << "FROM korva_pcp.conta_corrente_lote ORDER BY id_conta_corrente_lote";
        entries.exec();
        QVERIFY(entries.next());
        QCOMPARE(entries.value(0).toInt(), 1);
        QCOMPARE(entries.value(1).toInt(), 40);
        QVERIFY(entries.value(2).isNull());
        QCOMPARE(entries.value(3).toInt(), 1);
        QCOMPARE(entries.value(4).toInt(), 10);
        QCOMPARE(entries.value(5).toString(), QStringLiteral("00000040"));
        QCOMPARE(entries.dateTime(QStringLiteral("data_movimento")), production);
        QCOMPARE(entries.value(7).toDouble(), 19.875);
        QCOMPARE(entries.value(8).toInt(), 40);
        QCOMPARE(entries.value(9).toInt(), 2);
        QCOMPARE(entries.value(10).toString(), QStringLiteral("REP"));
        QCOMPARE(entries.value(11).toString(), QStringLiteral("S"));
        QCOMPARE(entries.value(12).toInt(), 0);
        // The creating user is filled in by the database as the configured user, upper-cased.
        QCOMPARE(entries.value(13).toString(), plant->config.user.toUpper());
        QVERIFY(entries.dateTime(QStringLiteral("data_criacao")).isValid());
        QVERIFY(entries.next());
        QCOMPARE(entries.value(0).toInt(), 2); // each entry takes the next ledger id
    }

    void secondCopyLogDatedAndSigned_data() { test::addEngineRows(); }
    // The insert names neither the date nor the user, yet both come back filled: a valid date and
    // the configured user upper-cased.
    void secondCopyLogDatedAndSigned()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        run(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.segunda_via (id_lote_entrada, id_motivo_segunda_via,"
                           " estacao) VALUES (5, 1, 'ESTACAO-1')"));
        Query log(plant->db);
        log << "SELECT data_segunda_via, usuario FROM korva_pcp.segunda_via";
        log.exec();
        QVERIFY(log.next());
        QVERIFY(log.dateTime(QStringLiteral("data_segunda_via")).isValid());
        QCOMPARE(log.value(1).toString(), plant->config.user.toUpper());
    }
};

QTEST_GUILESS_MAIN(TestPlantRoutines)
#include "tst_plantroutines.moc"
