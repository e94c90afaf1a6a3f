// korva-pictures: draws one of the module's windows, filled with demo data, into a PNG file. Runs without a
// display (Qt's offscreen platform) on a demo plant made for the run in a temporary folder.
//
// Windows register in a RegistroRetratos; an area with windows of its own adds its registration function below.

#include "Aliases.h"
#include "Connection.h"
#include "DespachanteIdioma.h"
#include "Error.h"
#include "ExceptionGuard.h"
#include "PlantBuilder.h"
#include "RegistroRetratos.h"
#include "RetratosEstacao.h"
#include "Session.h"
#include "TF_Erro.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QEventLoop>
#include <QLocale>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace korva;

namespace {

void registrarRetratoErro(RegistroRetratos &registro)
{
    registro.adicionar(QStringLiteral("TF_Erro"), QStringLiteral("error window with a translated database error"), [] {
        auto janela = std::make_unique<TF_Erro>();
        janela->preparar(QStringLiteral("ERROR: duplicate key value violates unique constraint \"pk_lote_entrada\""));
        return janela;
    });
}

// Lets the window lay itself out, paint and run what it does once shown.
void assentar(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-pictures"));
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Draws a window of the station with demo data into a PNG file."));
    parser.addHelpOption();
    parser.addOptions({
        { QStringLiteral("window"), QStringLiteral("The window to draw (see --list)."), QStringLiteral("name") },
        { QStringLiteral("out"), QStringLiteral("The PNG file to write."), QStringLiteral("file") },
        { QStringLiteral("list"), QStringLiteral("List the windows that can be drawn.") },
        { QStringLiteral("wait"), QStringLiteral("Milliseconds the window gets to settle (default 400)."),
            QStringLiteral("ms"), QStringLiteral("400") },
        { QStringLiteral("language"),
            QStringLiteral("The window's language, as a session's LANGUAGE: 1 Portuguese (default), 2 Spanish, 3 "
                           "English."),
            QStringLiteral("n"), QStringLiteral("1") },
    });
    parser.process(app);

    RegistroRetratos registro;
    registrarRetratosJanelas(registro);
    registrarRetratoErro(registro);
    station::registrarRetratosEstacao(registro);

    if (parser.isSet(QStringLiteral("list"))) {
        for (const QString &nome : registro.nomes())
            std::printf("%-42s %s\n", qPrintable(nome), qPrintable(registro.descricao(nome)));
        return 0;
    }
    const QString nome = parser.value(QStringLiteral("window"));
    const QString saida = parser.value(QStringLiteral("out"));
    if (nome.isEmpty() || saida.isEmpty()) {
        std::fprintf(stderr, "korva-pictures: say --window NAME --out FILE.png, or --list.\n");
        return 1;
    }
    if (!registro.contem(nome)) {
        std::fprintf(stderr, "korva-pictures: no window called %s (see --list).\n", qPrintable(nome));
        return 1;
    }
    bool numero = false;
    const int idioma = parser.value(QStringLiteral("language")).toInt(&numero);
    if (!numero || idioma < DespachanteIdioma::Portugues || idioma > DespachanteIdioma::Ingles) {
        std::fprintf(stderr, "korva-pictures: --language takes 1, 2 or 3.\n");
        return 1;
    }
    DespachanteIdioma despachante;
    despachante.ativar(idioma);

    // A failure in a window's handlers is reported here instead of in the error window.
    bool falhou = false;
    setExceptionHandler([&falhou](QObject *, const std::exception &e) {
        falhou = true;
        std::fprintf(stderr, "korva-pictures: %s\n", qPrintable(messageOf(e)));
    });

    QTemporaryDir pasta;
    const QString conexao = QStringLiteral("korva-pictures");
    int resultado = 0;
    try {
        db::PlantConfig config;
        config.engine = db::Engine::Sqlite;
        config.folder = pasta.path();
        config.user = QStringLiteral("korva");
        QSqlDatabase plant = db::openPlant(config, conexao, true);
        db::PlantBuilder builder(plant);
        builder.create();
        builder.loadDemo(QStringLiteral("ESTACAO-DEMO"), config.user);
        db::setSessionCompanyOn(plant, 1);
        db::Aliases::adopt(db::DataBase, plant);

        std::unique_ptr<QWidget> janela = registro.criar(nome);
        janela->show();
        assentar(parser.value(QStringLiteral("wait")).toInt());
        if (!janela->isVisible())
            throw Error(QStringLiteral("a janela %1 fechou antes da imagem").arg(nome));
        if (!janela->grab().save(saida, "PNG"))
            throw Error(QStringLiteral("não foi possível gravar %1").arg(saida));
        std::printf("%s\n", qPrintable(saida));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "korva-pictures: %s\n", qPrintable(messageOf(e)));
        resultado = 2;
    }
    db::Aliases::release(db::DataBase);
    db::closePlant(conexao);
    return resultado != 0 ? resultado : (falhou ? 3 : 0);
}
