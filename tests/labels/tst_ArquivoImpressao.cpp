// The print file of a classic label: its name rule, the private print folder in the shared temporary folder,
// exclusive creation, deletion of its own file only, and its bytes in the printers' code page.

#include "ArquivoImpressao.h"
#include "CodificacaoAnsi.h"
#include "Error.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace korva;
using namespace korva::labels;

namespace {

QByteArray conteudo(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

void criar(const QString &caminho, const QByteArray &bytes = "outro")
{
    QFile arquivo(caminho);
    QVERIFY(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(bytes);
}

// A clock that moves one second per reading, from 05/03/2024 14:07:09.
ArquivoImpressao::Relogio relogioAndando()
{
    auto segundos = std::make_shared<int>(0);
    return [segundos] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)).addSecs((*segundos)++); };
}

} // namespace

class TestArquivoImpressao : public QObject
{
    Q_OBJECT

    QTemporaryDir temporaria;
    QString pasta;

private slots:
    void init()
    {
        QVERIFY(temporaria.isValid());
        pasta = temporaria.filePath(QStringLiteral("KORVA"));
    }
    void cleanup()
    {
        QDir(pasta).removeRecursively();
        QFile::remove(pasta);
    }

    void codigoAnsi()
    {
        QCOMPARE(paraAnsi(QStringLiteral("ç")), QByteArray("\xE7"));
        QCOMPARE(paraAnsi(QStringLiteral("é")), QByteArray("\xE9"));
        QCOMPARE(paraAnsi(QStringLiteral("€")), QByteArray("\x80"));
        // A character the code page lacks becomes "?", the rest goes on.
        QCOMPARE(paraAnsi(QStringLiteral("Łódź ^FS")),
            QByteArray("?\xF3"
                       "d? ^FS"));
        QCOMPARE(deAnsi("Pe\xE7"
                        "a \x80"),
            QStringLiteral("Peça €"));
    }

    void linhasEmCrLf()
    {
        QString caminho;
        {
            ArquivoImpressao arquivo(QStringLiteral("000042"), pasta);
            caminho = arquivo.caminho();
            QCOMPARE(caminho, QDir(pasta).filePath(QStringLiteral("etiqueta_000042")));
            arquivo.escreverLinha(QString());
            arquivo.escreverLinha(QStringLiteral("^FDPeça é 1 €^FS"));
            arquivo.fechar();
            QCOMPARE(conteudo(caminho),
                QByteArray("\r\n^FDPe\xE7"
                           "a \xE9 1 \x80^FS\r\n"));
            QVERIFY_THROWS_EXCEPTION(Error, arquivo.escreverLinha(QStringLiteral("late")));

            // The folder is the user's alone, and so is the file.
            struct stat estado
            {
            };
            QCOMPARE(::stat(QFile::encodeName(pasta).constData(), &estado), 0);
            QCOMPARE(estado.st_mode & 0777, mode_t(0700));
            QCOMPARE(::stat(QFile::encodeName(caminho).constData(), &estado), 0);
            QCOMPARE(estado.st_mode & 0777, mode_t(0600));
        }
        QVERIFY2(!QFile::exists(caminho), "the file outlived its job");
    }

    void nomeComHorario()
    {
        QVERIFY(QDir().mkpath(pasta));
        criar(QDir(pasta).filePath(QStringLiteral("etiqueta_000042")));
        ArquivoImpressao arquivo(QStringLiteral("000042"), pasta, relogioAndando());
        QCOMPARE(QFileInfo(arquivo.caminho()).fileName(), QStringLiteral("etiqueta_000042050324_14_07_09"));
        // The file left there is not touched.
        QCOMPARE(conteudo(QDir(pasta).filePath(QStringLiteral("etiqueta_000042"))), QByteArray("outro"));
    }

    void nomesEsgotados()
    {
        QVERIFY(QDir().mkpath(pasta));
        criar(QDir(pasta).filePath(QStringLiteral("etiqueta_7")));
        const ArquivoImpressao::Relogio tomados = relogioAndando();
        for (int i = 0; i < 10; ++i)
            criar(QDir(pasta).filePath(ArquivoImpressao::nomeArquivo(QStringLiteral("7"), tomados())));
        {
            // Ten timestamped names taken: the eleventh try gets a free one.
            ArquivoImpressao arquivo(QStringLiteral("7"), pasta, relogioAndando());
            QCOMPARE(QFileInfo(arquivo.caminho()).fileName(), QStringLiteral("etiqueta_7050324_14_07_19"));
        }
        criar(QDir(pasta).filePath(ArquivoImpressao::nomeArquivo(QStringLiteral("7"), tomados())));
        // Eleven taken: the label fails rather than overwrite anything.
        QVERIFY_THROWS_EXCEPTION(Error, ArquivoImpressao(QStringLiteral("7"), pasta, relogioAndando()));
        QCOMPARE(QDir(pasta).entryList(QDir::Files).size(), 12);
    }

    void separadorNoNumero()
    {
        ArquivoImpressao arquivo(QStringLiteral("../..\\x/1"), pasta);
        QCOMPARE(arquivo.caminho(), QDir(pasta).filePath(QStringLiteral("etiqueta_.._.._x_1")));
        QVERIFY(QFile::exists(arquivo.caminho()));
    }

    void pastaLinkRecusada()
    {
        const QString alvo = temporaria.filePath(QStringLiteral("alvo"));
        QVERIFY(QDir().mkpath(alvo));
        QVERIFY(QFile::link(alvo, pasta));
        QVERIFY_THROWS_EXCEPTION(Error, ArquivoImpressao(QStringLiteral("1"), pasta));
        QVERIFY(QDir(alvo).isEmpty());
    }

    void pastaDeOutroUsuarioRecusada()
    {
        QString outra = pasta;
        if (::geteuid() == 0) {
            QVERIFY(QDir().mkpath(pasta));
            QCOMPARE(::chown(QFile::encodeName(pasta).constData(), 65534, 65534), 0);
        } else {
            outra = QStringLiteral("/"); // a folder root owns; refused before anything is changed in it
        }
        QVERIFY_THROWS_EXCEPTION(Error, ArquivoImpressao(QStringLiteral("1"), outra));
        QVERIFY(QDir(pasta).isEmpty());
    }

    void pastaAbertaFechada()
    {
        QVERIFY(QDir().mkpath(pasta));
        QVERIFY(QFile::setPermissions(pasta,
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::WriteOther
                | QFileDevice::ReadOther | QFileDevice::ExeOther));
        ArquivoImpressao arquivo(QStringLiteral("1"), pasta);
        struct stat estado
        {
        };
        QCOMPARE(::stat(QFile::encodeName(pasta).constData(), &estado), 0);
        QCOMPARE(estado.st_mode & 0777, mode_t(0700));
    }

    void removeSoOProprio()
    {
        ArquivoImpressao arquivo(QStringLiteral("9"), pasta);
        arquivo.fechar();
        // Someone put another file under the name: it stays.
        QVERIFY(QFile::remove(arquivo.caminho()));
        criar(arquivo.caminho(), "de outro");
        arquivo.remover();
        QCOMPARE(conteudo(arquivo.caminho()), QByteArray("de outro"));
    }
};

QTEST_GUILESS_MAIN(TestArquivoImpressao)
#include "tst_ArquivoImpressao.moc"
