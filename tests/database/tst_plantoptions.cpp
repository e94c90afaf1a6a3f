// What a program started by a tool inherits: the environment without the plant's passwords, everything else kept.

#include "PlantOptions.h"

#include <QProcess>
#include <QTest>

using namespace korva;

class TestPlantOptions : public QObject
{
    Q_OBJECT

private slots:
    void childGetsNoPassword()
    {
        // All three secret values start with "segredo-", so one search of the child's output
        // catches any of them that leaked.
        const QList<QByteArray> segredos { "KORVA_DB_PASSWORD", "KORVA_ROLE_PASSWORD", "PGPASSWORD" };
        for (const QByteArray &nome : segredos)
            qputenv(nome.constData(), "segredo-" + nome);
        qputenv("KORVA_TESTE_VISIVEL", "fica");

        QProcess filho;
        filho.setProcessEnvironment(db::environmentWithoutSecrets());
        // env prints one NAME=value line per variable. The visible variable is accepted only at
        // the start or right after a newline, so a longer name ending in it does not count, and
        // PATH shows that ordinary variables still pass through.
        filho.start(QStringLiteral("env"), {});
        QVERIFY(filho.waitForFinished(30000));
        const QByteArray ambiente = filho.readAllStandardOutput();
        QVERIFY(ambiente.contains("\nKORVA_TESTE_VISIVEL=fica\n") || ambiente.startsWith("KORVA_TESTE_VISIVEL=fica\n"));
        QVERIFY(ambiente.contains("PATH="));
        QVERIFY2(!ambiente.contains("segredo-"), ambiente.constData());
        for (const QByteArray &nome : segredos)
            qunsetenv(nome.constData());
    }
};

QTEST_GUILESS_MAIN(TestPlantOptions)
#include "tst_plantoptions.moc"
