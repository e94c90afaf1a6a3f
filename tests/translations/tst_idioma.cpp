// The session's LANGUAGE on every DBSync: windows open before and after it speak Portuguese, Spanish or English,
// Qt's own texts with them; the plant's localizer file replaces the grid's built-in text.

#include "Fornecedor.h"
#include "ModeloProducao.h"
#include "Query.h"
#include "TDataModule_Library.h"
#include "TF_Erro.h"
#include "TF_PesquisaGlobal5.h"
#include "TF_Preview.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TF_ProducaoAutomatizada.h"
#include "TestPlant.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <functional>

using namespace korva;

namespace {

// One text of one window, and what it reads in Portuguese, Spanish and English.
struct Texto
{
    const char *onde;
    std::function<QString()> ler;
    QString pt, es, en;

    QString esperado(int idioma) const { return idioma == 2 ? es : idioma == 3 ? en : pt; }
};

// Windows that were open before the language changed follow it once Qt's language events are delivered.
void entregarMudancaDeIdioma()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
}

QString primeiraAcaoDoMenuPadrao(QLineEdit &campo)
{
    std::unique_ptr<QMenu> menu(campo.createStandardContextMenu());
    return menu->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0);
}

// What the grid of a station window with no boxes of the day says; empty when it says nothing.
QString avisoDeUmaEstacaoSemCaixas()
{
    TF_ProducaoAutomatizada estacao;
    estacao.show();
    auto *aviso = estacao.cxGrid1DBTableView1->viewport()->findChild<QLabel *>(QStringLiteral("avisoSemDados"));
    return aviso && QTest::qWaitFor([aviso] { return aviso->isVisible(); }) ? aviso->text() : QString();
}

} // namespace

class TstIdioma : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    // The host's rows for the next DBSync; no LANGUAGE row when idioma is 0.
    void sessao(int idioma)
    {
        if (idioma == 0)
            return;
        db::Query insert(plant->db);
        insert << "INSERT INTO korva.korva_session (name, c_value, n_value) VALUES ('*BDE*LANGUAGE', :v, 1)";
        insert.bind(QStringLiteral("v"), QString::number(idioma)).exec();
    }

private slots:
    void init()
    {
        plant = test::createPlant(db::Engine::Sqlite);
        QVERIFY(plant);
    }
    void cleanup() { plant.reset(); }

    void janelasSeguemOIdiomaDaSessao()
    {
        TDataModule_Library modulo;
        // As the load-time block makes them: before any DBSync, in the language the program is written in.
        TF_Erro erro;
        TF_PesquisaGlobal5 pesquisa;
        TF_Preview preview;
        modulo.DBSync(&plant->db);
        TF_ProcessarContabilizacaoInconsistencia inconsistencias;
        inconsistencias.reabrirConsulta();
        TF_ProducaoAutomatizada estacao;
        estacao.show();
        QLineEdit campo;

        const QList<Texto> textos {
            { "error window title", [&] { return erro.windowTitle(); }, "Mensagem", "Mensaje", "Message" },
            { "error window menu",
                [&] { return erro.findChild<QAction *>(QStringLiteral("Copiarinformaestcnicas1"))->text(); },
                "Copiar informações técnicas", "Copiar información técnica", "Copy technical information" },
            { "search cancel", [&] { return pesquisa.B_Cancela->text(); }, "&Cancela", "&Cancelar", "&Cancel" },
            { "search operator", [&] { return pesquisa.CB_Operador->itemText(2); }, "Contendo", "Contiene",
                "Contains" },
            { "preview zoom", [&] { return preview.AdrockComboBox1->itemText(0); }, "Largura da Página",
                "Ancho de página", "Page width" },
            { "inconsistencies exit", [&] { return inconsistencias.B_Sair->text(); }, "&Sair", "&Salir", "E&xit" },
            { "inconsistencies column",
                [&] { return inconsistencias.cxGrid1->model()->headerData(3, Qt::Horizontal).toString(); }, "Espécie",
                "Especie", "Kind" },
            { "station status", [&] { return estacao.edtprogresso->text(); }, "Aguardando iniciar o processo...",
                "Esperando iniciar el proceso...", "Waiting to start the process..." },
            { "station column",
                [&] {
                    return estacao.MainTable->headerData(station::ModeloProducao::PesoBruto, Qt::Horizontal).toString();
                },
                "Peso Bruto", "Peso bruto", "Gross weight" },
            { "station legend", [&] { return estacao.cbMonitorar->text(); }, "Monitorar", "Monitorear", "Monitor" },
            { "Qt's line edit menu", [&] { return primeiraAcaoDoMenuPadrao(campo); }, "&Desfazer", "&Deshacer",
                "&Undo" },
        };

        // Spanish, then English, then a session without LANGUAGE, which is Portuguese again.
        for (const int idioma : { 2, 3, 0 }) {
            sessao(idioma);
            modulo.DBSync(&plant->db);
            entregarMudancaDeIdioma();
            for (const Texto &texto : textos)
                QVERIFY2(texto.ler() == texto.esperado(idioma),
                    qPrintable(
                        QStringLiteral("%1 in language %2: \"%3\"").arg(texto.onde).arg(idioma).arg(texto.ler())));

            // A window opened after DBSync starts in the session's language.
            TF_ProducaoAutomatizada nova;
            QCOMPARE(nova.btnInicio->text(), idioma == 3 ? QStringLiteral("Start") : QStringLiteral("Iniciar"));
            QCOMPARE(nova.edtprogresso->text(),
                idioma == 2       ? QStringLiteral("Detenido")
                    : idioma == 3 ? QStringLiteral("Stopped")
                                  : QStringLiteral("Parado"));
            // "Parado" is red in any language.
            QCOMPARE(nova.edtprogresso->palette().color(QPalette::Text), QColor(Qt::red));
        }
    }

    // The reading thread reports its statuses as written; the window has each of them in the other languages.
    void estadosDaLeituraTraduzidos()
    {
        TDataModule_Library modulo;
        for (const int idioma : { 2, 3 }) {
            sessao(idioma);
            modulo.DBSync(&plant->db);
            for (const QString &fornecedor : { station::Fornecedor::Aplipack, station::Fornecedor::Asuan,
                     station::Fornecedor::Torfresma, station::Fornecedor::WRAutomacao, QString() }) {
                for (const QString &estado : { station::Fornecedor::textoAguardando(fornecedor),
                         station::Fornecedor::textoProcessando(fornecedor) }) {
                    const QString mostrado
                        = QCoreApplication::translate("TF_ProducaoAutomatizada", estado.toUtf8().constData());
                    QVERIFY2(mostrado != estado, qPrintable(estado));
                }
            }
        }
    }

    // An empty grid shows the kit's "no data" text: the localizer file's when it has one, else the language's own.
    void textoDaGradeVemDoLocalizador()
    {
        TDataModule_Library modulo;
        sessao(3);
        modulo.DBSync(&plant->db);
        QCOMPARE(avisoDeUmaEstacaoSemCaixas(), QStringLiteral("<No data to display>"));

        QTemporaryDir pasta;
        QFile arquivo(pasta.filePath(QStringLiteral("traducaodevexpress.ini")));
        QVERIFY(arquivo.open(QIODevice::WriteOnly));
        arquivo.write("[1033]\nscxGridNoDataInfoText=<No data to display>\n"
                      "[1046]\nscxGridNoDataInfoText=<Nenhum registro, por favor>\n");
        arquivo.close();
        modulo.loadLocalizer(arquivo.fileName());
        // The file's second language, whatever the session's language.
        QCOMPARE(avisoDeUmaEstacaoSemCaixas(), QStringLiteral("<Nenhum registro, por favor>"));
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    TstIdioma teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_idioma.moc"
