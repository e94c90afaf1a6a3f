// korva-host as an operator starts it: clear messages and distinct exit codes when it cannot run.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestHost : public QObject
{
    Q_OBJECT

    static QString program(const QString &name) { return QDir(QStringLiteral(KORVA_BIN_DIR)).filePath(name); }

    static QProcess *run(const QString &name, const QStringList &arguments)
    {
        return runProgram(program(name), arguments);
    }

    static QProcess *runProgram(const QString &path, const QStringList &arguments)
    {
        auto *process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("KORVA_DB_PASSWORD"), QStringLiteral("not-the-password"));
        process->setProcessEnvironment(environment);
        process->start(path, arguments);
        process->waitForFinished(60000);
        return process;
    }

    QTemporaryDir notAPlant;

private slots:
    void initTestCase()
    {
        QFile file(QDir(notAPlant.path()).filePath(QStringLiteral("korva.db")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    }

    void refusesWhatItCannotOpen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("no plant in the folder")
            << QStringList { "--sqlite", "/nonexistent/plant" } << 2 << "Planta não encontrada";
        // A file that is no plant database: the sentence a server database without a plant gets.
        QTest::newRow("a file that is no plant database")
            << QStringList { "--sqlite", notAPlant.path() } << 2
            << "SQLite " + notAPlant.path() + " não contém uma planta. Crie-a com: korva-db init";
        QTest::newRow("server refuses the login") << QStringList { "--postgres", "--host", "127.0.0.1", "--port", "1",
            "--dbname", "korva" } << 2 << "Não foi possível abrir o banco de dados";
    }
    void refusesWhatItCannotOpen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, message);
        std::unique_ptr<QProcess> host(run(QStringLiteral("korva-host"), arguments));
        QCOMPARE(host->exitCode(), exitCode);
        const QString errors = QString::fromUtf8(host->readAllStandardError());
        QVERIFY2(errors.contains(message), qPrintable(errors));
        QVERIFY(!errors.contains(QLatin1String("not-the-password")));
    }

    void refusesAModuleItCannotLoad()
    {
        QTemporaryDir plant;
        std::unique_ptr<QProcess> init(run(QStringLiteral("korva-db"), { "init", "--sqlite", plant.path() }));
        QCOMPARE(init->exitCode(), 0);
        std::unique_ptr<QProcess> again(run(QStringLiteral("korva-db"), { "init", "--sqlite", plant.path() }));
        QCOMPARE(again->exitCode(), 2);
        QVERIFY(QString::fromUtf8(again->readAllStandardError()).contains(QStringLiteral("Já existe uma planta")));

        std::unique_ptr<QProcess> host(
            run(QStringLiteral("korva-host"), { "--sqlite", plant.path(), "--module", "/nonexistent/module.so" }));
        QCOMPARE(host->exitCode(), 3);
        QVERIFY(QString::fromUtf8(host->readAllStandardError())
                    .contains(QStringLiteral("não foi possível carregar o módulo")));
    }

    // A grid texts file that is there but cannot be read fails the module's load: the host is told why and ends
    // by itself, with the module left unloaded.
    void reportsAModuleThatFailedToLoad()
    {
        QTemporaryDir plant;
        std::unique_ptr<QProcess> init(run(QStringLiteral("korva-db"), { "init", "--sqlite", plant.path() }));
        QCOMPARE(init->exitCode(), 0);
        QTemporaryDir folder;
        for (const QString &file : { QStringLiteral("korva-host"), QStringLiteral("libR40712_QX80346.so") })
            QVERIFY(QFile::copy(program(file), folder.filePath(file)));
        // A folder under the file's name: it exists, and no reader, root included, can read it as a file.
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("traducaodevexpress.ini")));

        std::unique_ptr<QProcess> host(
            runProgram(folder.filePath(QStringLiteral("korva-host")), { "--sqlite", plant.path() }));
        QCOMPARE(host->exitStatus(), QProcess::NormalExit);
        QCOMPARE(host->exitCode(), 3);
        const QString errors = QString::fromUtf8(host->readAllStandardError());
        QVERIFY2(
            errors.contains(QStringLiteral("korva-host: O módulo não foi carregado: Não foi possível ler o arquivo "))
                && errors.contains(QStringLiteral("traducaodevexpress.ini")),
            qPrintable(errors));
    }
};

QTEST_GUILESS_MAIN(TestHost)
#include "tst_host.moc"
