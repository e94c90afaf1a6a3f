// The error window on a real plant: the server's message, the technical text on the clipboard, and the road of
// the online accounting's errors.

#include "Error.h"
#include "JanelasTeste.h"
#include "TF_Erro.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TestPlant.h"

#include <QClipboard>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

using namespace korva;
using korva::test::contar;
using korva::test::executar;
using korva::test::quandoModal;

namespace {
// The window of the accounting branch fails after it has read its rows.
class ErroQueFalhaAoMostrar : public TF_Erro
{
protected:
    // reabrirConsulta runs before the throw, so the rows have been read when the failure happens.
    // Translate's cleanup is then tested after a read, not before one.
    void exibirInconsistencias(TF_ProcessarContabilizacaoInconsistencia &janela) override
    {
        janela.reabrirConsulta();
        throw Error(QStringLiteral("Falha ao montar a lista de inconsistências"));
    }
};
} // namespace

class TstTF_Erro : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    // pendentes inserts quantas rows, with ids 1..quantas and documents 1001 onward, for the user
    // the database reports. The accounting branch of Translate reads and clears these rows.
    void pendentes(int quantas)
    {
        const QString usuario = db::scalar(QStringLiteral("SELECT usuario_banco() AS u FROM dual")).toString();
        for (int i = 1; i <= quantas; ++i) {
            executar(
                QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabil_pendente (id_inconsistencia, usuario, "
                               "codigo_empresa, data, chave, especie, documento, descricao_erro) VALUES (:id, "
                               ":usuario, 1, :data, 'K', 'NF', :doc, 'Conta não encontrada')"),
                { { QStringLiteral("id"), i }, { QStringLiteral("usuario"), usuario },
                    { QStringLiteral("data"), QDateTime::currentDateTime() },
                    { QStringLiteral("doc"), QString::number(1000 + i) } });
        }
    }

private slots:
    // engine comes from each slot's _data rows (addEngineRows), so every test runs once per engine
    // on a fresh plant. cleanup drops the plant.
    void init()
    {
        QFETCH(int, engine);
        plant = test::plantaLigada(engine);
        QVERIFY(plant);
    }
    void cleanup() { plant.reset(); }

    void traduzEMostra_data() { test::addEngineRows(); }
    void traduzEMostra()
    {
        // The fragment matches the constraint name inside the raw error below, so the test expects
        // the memo to show this message instead of the raw text.
        executar(QStringLiteral("INSERT INTO korva.mensagem_erro (id_mensagem_erro, fragmento, mensagem) VALUES "
                                "(9001, 'UK_LOTE_ENTRADA', 'Esta caixa já foi registrada.')"));
        const QString bruta = QStringLiteral("ORA-00001: restrição exclusiva (KORVA_PCP.UK_LOTE_ENTRADA) violada");
        TF_Erro erro;
        QString memo, area;
        bool fechouComEnter = false;
        // Translate blocks while the dialog is modal, so the steps are registered first and run
        // once it opens.
        quandoModal<TF_Erro>([&](TF_Erro *janela) {
            memo = janela->memo()->toPlainText();
            // The copy action writes both texts under their headers with CRLF line ends, as the
            // expected clipboard text shows.
            janela->Copiarinformaestcnicas1Click();
            area = QApplication::clipboard()->text();
            janela->memo()->setFocus();
            // Enter in the memo is expected to close the dialog as Accepted. If it does not,
            // reject keeps the test from hanging.
            QTest::keyClick(janela->memo(), Qt::Key_Return);
            fechouComEnter = !janela->isVisible();
            if (!fechouComEnter)
                janela->reject();
        });
        erro.Translate(nullptr, DatabaseError(bruta));
        QCOMPARE(memo, QStringLiteral("Esta caixa já foi registrada."));
        QCOMPARE(erro.sMensagemTecnica, bruta);
        QCOMPARE(area,
            QStringLiteral("****** Mensagem Exibida ******\r\nEsta caixa já foi registrada.\r\n\r\n"
                           "****** Mensagem Técnica ******\r\n")
                + bruta + QStringLiteral("\r\n"));
        QVERIFY(fechouComEnter);
        QCOMPARE(erro.result(), int(QDialog::Accepted));
    }

    // Without the server's answer the raw text is what the user gets; the handler itself never fails.
    void semTraducaoMostraOriginal_data() { test::addEngineRows(); }
    void semTraducaoMostraOriginal()
    {
        // With the database alias released there is no server to translate with, and the raw
        // what() text is expected in the memo.
        db::Aliases::release(db::DataBase);
        TF_Erro erro;
        QString memo;
        quandoModal<TF_Erro>([&](TF_Erro *janela) {
            memo = janela->memo()->toPlainText();
            janela->SpeedButton1Click();
        });
        erro.Translate(nullptr, std::runtime_error("Conexão perdida com o servidor"));
        QCOMPARE(memo, QStringLiteral("Conexão perdida com o servidor"));
    }

    void contabilizacaoComLinhas_data() { test::addEngineRows(); }
    void contabilizacaoComLinhas()
    {
        pendentes(2);
        TF_Erro erro;
        // A preset technical text is used to show that the CTB_ONLINE branch leaves
        // sMensagemTecnica untouched.
        erro.sMensagemTecnica = QStringLiteral("anterior");
        int linhasMostradas = -1;
        bool erroVisivel = true;
        // A message with CTB_ONLINE opens the inconsistency window rather than the error window.
        // The error dialog is expected to stay hidden.
        quandoModal<TF_ProcessarContabilizacaoInconsistencia>([&](TF_ProcessarContabilizacaoInconsistencia *janela) {
            linhasMostradas = janela->cxGrid1->model()->rowCount();
            erroVisivel = erro.isVisible();
            QTest::keyClick(janela, Qt::Key_Escape);
        });
        erro.Translate(nullptr, DatabaseError(QStringLiteral("ORA-20100: CTB_ONLINE lançamento sem conta")));
        QCOMPARE(linhasMostradas, 2);
        QVERIFY(!erroVisivel);
        QCOMPARE(erro.sMensagemTecnica, QStringLiteral("anterior"));
        // After the branch, both the listed inconsistencies and the pending rows are expected to
        // be gone.
        QCOMPARE(contar(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
        QCOMPARE(contar(QStringLiteral("korva_fis.inconsistencia_contabil_pendente")), 0);
    }

    void contabilizacaoSemLinhas_data() { test::addEngineRows(); }
    void contabilizacaoSemLinhas()
    {
        TF_Erro erro;
        bool algumaJanela = false;
        // No pending rows exist here, so no dialog should open. The 400 ms wait after Translate
        // outlasts the 300 given to quandoModal.
        quandoModal<QDialog>(
            [&](QDialog *janela) {
                algumaJanela = true;
                janela->reject();
            },
            300);
        erro.Translate(nullptr, DatabaseError(QStringLiteral("CTB_ONLINE: período fechado")));
        QTest::qWait(400);
        QVERIFY(!algumaJanela);
        QVERIFY(erro.sMensagemTecnica.isEmpty());
    }

    // The marker is case-sensitive: in lower case the ordinary road is taken.
    void marcadorEmMinusculas_data() { test::addEngineRows(); }
    void marcadorEmMinusculas()
    {
        pendentes(1);
        TF_Erro erro;
        QString memo;
        quandoModal<TF_Erro>([&](TF_Erro *janela) {
            memo = janela->memo()->toPlainText();
            janela->SpeedButton1Click();
        });
        // The marker in lower case takes the ordinary road: the raw text is shown and the one
        // pending row is left in place.
        erro.Translate(nullptr, DatabaseError(QStringLiteral("ctb_online desligado")));
        QCOMPARE(memo, QStringLiteral("ctb_online desligado"));
        QCOMPARE(contar(QStringLiteral("korva_fis.inconsistencia_contabil_pendente")), 1);
    }

    // The recorded inconsistencies are cleared even when listing them fails; the failure is shown.
    void limpezaQuandoMostrarFalha_data() { test::addEngineRows(); }
    void limpezaQuandoMostrarFalha()
    {
        pendentes(3);
        ErroQueFalhaAoMostrar erro;
        QString memo;
        quandoModal<TF_Erro>([&](TF_Erro *janela) {
            memo = janela->memo()->toPlainText();
            janela->SpeedButton1Click();
        });
        // The override throws after reading. Its message is expected in an error window, and both
        // tables are still expected to be emptied.
        erro.Translate(nullptr, DatabaseError(QStringLiteral("CTB_ONLINE")));
        QCOMPARE(memo, QStringLiteral("Falha ao montar a lista de inconsistências"));
        QCOMPARE(contar(QStringLiteral("korva_fis.inconsistencia_contabilizacao")), 0);
        QCOMPARE(contar(QStringLiteral("korva_fis.inconsistencia_contabil_pendente")), 0);
    }

    void layout_data() { test::addEngineRows(); }
    // The size, geometry and frameless flag are fixed by the form. The copy action is found by its
    // object name.
    void layout()
    {
        TF_Erro erro;
        QCOMPARE(erro.windowTitle(), QStringLiteral("Mensagem"));
        QCOMPARE(erro.size(), QSize(479, 208));
        QVERIFY(erro.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(erro.memo()->isReadOnly());
        QCOMPARE(erro.memo()->geometry(), QRect(159, 71, 305, 90));
        auto *copiar = erro.findChild<QAction *>(QStringLiteral("Copiarinformaestcnicas1"));
        QVERIFY(copiar);
        QCOMPARE(copiar->text(), QStringLiteral("Copiar informações técnicas"));
    }
};

QTEST_MAIN(TstTF_Erro)
#include "tst_TF_Erro.moc"
