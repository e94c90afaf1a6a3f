// The session set-up's secrets: the role password never reaches a statement's text or an error's text (which the
// error window shows, copies to the clipboard and logs), whatever the server answers.

#include "Dialect.h"
#include "Error.h"
#include "Session.h"
#include "TestPlant.h"

#include <QTest>

using namespace korva;
using namespace korva::db;

namespace {
const QString senha = QStringLiteral("s3nh'a \"secreta\"");
} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void rolePasswordStaysOutOfErrors_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("statement");
        QTest::newRow("sqlite, refused") << int(Engine::Sqlite) << "SELECT papel_inexistente(:senha) FROM dual";
        if (test::postgresAvailable()) {
            QTest::newRow("postgresql, refused") << int(Engine::Postgres) << "SELECT papel_inexistente(:senha)";
            // PostgreSQL quotes the value it could not read.
            QTest::newRow("postgresql, value quoted back") << int(Engine::Postgres) << "SELECT CAST(:senha AS integer)";
        }
    }
    void rolePasswordStaysOutOfErrors()
    {
        QFETCH(int, engine);
        QFETCH(QString, statement);
        auto plant = test::createPlant(Engine(engine));
        QVERIFY(plant);
        try {
            enableRole(plant->db, statement, senha);
            QFAIL("the role statement must fail");
        } catch (const Error &e) {
            QCOMPARE(e.message(), QStringLiteral("Não foi possível habilitar o papel da aplicação no banco de dados."));
            QVERIFY(!e.detail().contains(QStringLiteral("s3nh")));
            QVERIFY(!QString::fromUtf8(e.what()).contains(QStringLiteral("s3nh")));
        }
    }

    // A name refused as an identifier is not repeated: it may be anything, a secret included.
    void refusedIdentifierIsNotRepeated()
    {
        for (const QString &name : { senha, QString(), QString(129, u'a') }) {
            try {
                Dialect::quotedIdentifier(name);
                QFAIL("the name must be refused");
            } catch (const Error &e) {
                QCOMPARE(e.message(), QStringLiteral("Nome de campo inválido."));
                QCOMPARE(e.detail(), QString());
            }
        }
        QCOMPARE(Dialect::quotedIdentifier(QStringLiteral("codigo_produto")), QStringLiteral("\"codigo_produto\""));
    }
};

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
