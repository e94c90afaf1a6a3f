// The row of a box's outcome carries texts from outside: the reader's or conveyor's text and error messages that
// quote it. However long they come, the row is written, each text cut to its column's width, on either engine. A row
// written again under its id after a lost connection is the one already kept.

#include "CatalogoErros.h"
#include "Error.h"
#include "EstacaoTeste.h"
#include "ProducaoAutomatica.h"
#include "Query.h"
#include "TestPlant.h"
#include "Transacao.h"

#include <QScopeGuard>
#include <QTest>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

class TstProducaoAutomatica : public QObject
{
    Q_OBJECT

private slots:
    void textosDeForaCortados_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("leitura");
        QTest::addColumn<QString>("gravada");
        const QString emoji = QStringLiteral("\U0001F600");
        const QList<QPair<QString, db::Engine>> engines = postgresAvailable()
            ? QList<QPair<QString, db::Engine>> { { "sqlite", db::Engine::Sqlite },
                  { "postgresql", db::Engine::Postgres } }
            : QList<QPair<QString, db::Engine>> { { "sqlite", db::Engine::Sqlite } };
        for (const auto &[nome, engine] : engines) {
            const auto linha = [&, nome = nome, engine = engine](const char *caso) -> QTestData & {
                return QTest::newRow(qPrintable(nome + QStringLiteral(", ") + QLatin1String(caso))) << int(engine);
            };
            linha("as wide as the column") << QString(200, u'A') << QString(200, u'A');
            linha("one character more") << QString(201, u'B') << QString(200, u'B');
            // The width counts characters: a character outside the basic plane is one, and is never split.
            linha("wide character at the edge") << QString(199, u'C') + emoji << QString(199, u'C') + emoji;
            linha("wide character over the edge") << QString(200, u'D') + emoji << QString(200, u'D');
            linha("far longer") << QString(3000, u'E') << QString(200, u'E');
        }
    }
    void textosDeForaCortados()
    {
        QFETCH(int, engine);
        QFETCH(QString, leitura);
        QFETCH(QString, gravada);
        auto plant = createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();

        // The reader's text refused as it came, quoted in full by the error message.
        LinhaProducaoAutomatica linha;
        linha.id_linha_producao = Linhas::Serial;
        linha.string_plc = leitura;
        linha.mensagem_erro = Erros::ERROR_0019(leitura + leitura).texto;
        GravarProducaoAutomatica(ProximoIdProducaoAutomatica(), linha);

        const QList<QVariantMap> linhas = linhasProducaoAutomatica();
        QCOMPARE(linhas.size(), 1);
        QCOMPARE(linhas.first().value(QStringLiteral("string_plc")).toString(), gravada);
        const QString mensagem = Erros::ERROR_0019(leitura + leitura).texto;
        const QString esperada = mensagem.size() > 2000 ? mensagem.left(2000) : mensagem;
        QCOMPARE(linhas.first().value(QStringLiteral("mensagem_erro")).toString(), esperada);
    }

    // The server kept the row and the connection went before the station heard so: the statement runs again on a
    // new connection (or the refusal is written again once the database is back), under the same id. One row, no
    // duplicate-key failure. Inside a unit of work the same id is still refused: the row there is not this one.
    void linhaJaGravada_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("sessaoEncerrada");
        QTest::newRow("sqlite") << int(db::Engine::Sqlite) << false;
        if (postgresAvailable()) {
            QTest::newRow("postgresql") << int(db::Engine::Postgres) << false;
            QTest::newRow("postgresql, session ended") << int(db::Engine::Postgres) << true;
        }
    }
    void linhaJaGravada()
    {
        QFETCH(int, engine);
        QFETCH(bool, sessaoEncerrada);
        auto plant = createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        LinhaProducaoAutomatica linha;
        linha.id_linha_producao = Linhas::Serial;
        linha.mensagem_erro = Erros::ERROR_0004.texto;
        const qint64 id = ProximoIdProducaoAutomatica();
        GravarProducaoAutomatica(id, linha);
        if (sessaoEncerrada) {
            const QString pid = db::scalar(QStringLiteral("SELECT pg_backend_pid() AS pid FROM dual")).toString();
            QSqlDatabase outra = QSqlDatabase::cloneDatabase(plant->db, QStringLiteral("encerrar"));
            const auto fechar = qScopeGuard([&] {
                outra.close();
                outra = {};
                QSqlDatabase::removeDatabase(QStringLiteral("encerrar"));
            });
            QVERIFY(outra.open());
            scalarOn(outra, QStringLiteral("SELECT pg_terminate_backend(%1)").arg(pid));
        }

        GravarProducaoAutomatica(id, linha);
        QCOMPARE(linhasProducaoAutomatica().size(), 1);
        try {
            db::Transacao transacao;
            GravarProducaoAutomatica(id, linha);
            QFAIL("a taken id must fail inside a unit of work");
        } catch (const DatabaseError &) { }
        QCOMPARE(linhasProducaoAutomatica().size(), 1);
    }
};

QTEST_GUILESS_MAIN(TstProducaoAutomatica)
#include "tst_producaoautomatica.moc"
