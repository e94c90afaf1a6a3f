// korva-pictures draws every window it lists, so that a window registered for pictures keeps working.

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TstKorvaPictures : public QObject
{
    Q_OBJECT

    static QString comando() { return QStringLiteral(KORVA_PICTURES); }

    static QStringList janelas()
    {
        QProcess lista;
        lista.start(comando(), { QStringLiteral("--list") });
        if (!lista.waitForFinished(60000))
            return {};
        QStringList nomes;
        for (const QString &linha : QString::fromUtf8(lista.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QString nome = linha.section(QLatin1Char(' '), 0, 0).trimmed();
            if (!nome.isEmpty())
                nomes << nome;
        }
        return nomes;
    }

private slots:
    void cadaJanela_data()
    {
        QTest::addColumn<QString>("janela");
        const QStringList nomes = janelas();
        QVERIFY(nomes.contains(QStringLiteral("TF_Erro")));
        QVERIFY(nomes.contains(QStringLiteral("TF_PesquisaGlobal5Report")));
        for (const QString &nome : nomes)
            QTest::newRow(qPrintable(nome)) << nome;
    }
    void cadaJanela()
    {
        QFETCH(QString, janela);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(janela + QStringLiteral(".png"));
        QProcess retrato;
        retrato.start(comando(), { QStringLiteral("--window"), janela, QStringLiteral("--out"), arquivo });
        QVERIFY(retrato.waitForFinished(120000));
        QVERIFY2(retrato.exitCode() == 0, retrato.readAllStandardError().constData());
        const QImage imagem(arquivo);
        QVERIFY(!imagem.isNull());
        QVERIFY(imagem.width() > 100 && imagem.height() > 100);
    }

    // --language draws the window as a session with that LANGUAGE sees it; anything but 1, 2, 3 is refused.
    void idioma_data()
    {
        QTest::addColumn<QString>("idioma");
        QTest::addColumn<int>("saida");
        QTest::newRow("Spanish") << "2" << 0;
        QTest::newRow("English") << "3" << 0;
        QTest::newRow("none such") << "4" << 1;
        QTest::newRow("not a number") << "es" << 1;
    }
    void idioma()
    {
        QFETCH(QString, idioma);
        QFETCH(int, saida);
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("station.png"));
        QProcess retrato;
        retrato.start(comando(),
            { QStringLiteral("--window"), QStringLiteral("station"), QStringLiteral("--out"), arquivo,
                QStringLiteral("--language"), idioma });
        QVERIFY(retrato.waitForFinished(120000));
        QCOMPARE(retrato.exitCode(), saida);
        QCOMPARE(QImage(arquivo).isNull(), saida != 0);
    }

    void janelaDesconhecida()
    {
        QProcess retrato;
        retrato.start(comando(),
            { QStringLiteral("--window"), QStringLiteral("TF_NaoExiste"), QStringLiteral("--out"),
                QStringLiteral("/dev/null") });
        QVERIFY(retrato.waitForFinished(60000));
        QCOMPARE(retrato.exitCode(), 1);
    }
};

QTEST_MAIN(TstKorvaPictures)
#include "tst_korva_pictures.moc"
