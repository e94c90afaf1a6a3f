// The column search windows on a real plant: found, one row, none, title sort, and texts that try to be SQL.

#include "JanelasTeste.h"
#include "ModeloConsulta.h"
#include "TF_PesquisaGlobal2.h"
#include "TF_PesquisaGlobal5.h"
#include "TestPlant.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace korva;
using korva::test::coluna;
using korva::test::quandoModal;

namespace {
const QString produtos
    = QStringLiteral("SELECT codigo_produto AS CODIGO, descricao AS DESCRICAO, ativo AS ATIVO FROM korva_ven.produto");

// Return in the edit starts the search here instead of the button. Both window classes convert to
// PesquisaPorCampo, so one helper serves both.
void buscar(PesquisaPorCampo *janela, const QString &texto)
{
    janela->E_Pesquisa->setFocus();
    // Typed as one edit: the test keyboard knows no accented letters.
    janela->E_Pesquisa->selectAll();
    janela->E_Pesquisa->insert(texto);
    QTest::keyClick(janela->E_Pesquisa, Qt::Key_Return);
}

} // namespace

class TstPesquisaPorCampo : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    // Every call uses the same arguments. The second one picks the returned column: 1 gives CODIGO
    // here, while simplesSemPainel passes 2 and gets the description.
    QVariant abrir5(TF_PesquisaGlobal5 &janela, std::function<void(TF_PesquisaGlobal5 *)> passos)
    {
        quandoModal<TF_PesquisaGlobal5>(passos);
        return janela.Open(produtos, 1, QStringLiteral("CODIGO"), pgWordSearch, 3, 2);
    }

private slots:
    void init()
    {
        QFETCH(int, engine);
        plant = test::plantaLigada(engine);
        QVERIFY(plant);
        test::inserirProdutos();
    }
    void cleanup() { plant.reset(); }

    void abreEPrepara_data() { test::addEngineRows(); }
    void abreEPrepara()
    {
        TF_PesquisaGlobal5 janela;
        // The title keeps its trailing space.
        QCOMPARE(janela.windowTitle(), QStringLiteral("Pesquisa "));
        QCOMPARE(janela.B_Pesquisa->text(), QStringLiteral("&Localizar"));
        QVERIFY(!janela.B_Tabela->isVisibleTo(&janela));
        bool visto = false;
        const QVariant r = abrir5(janela, [&](TF_PesquisaGlobal5 *j) {
            // Everything, in the caller's order, before any search; the default field and operator offered.
            QCOMPARE(coluna(j->Grid, 0), (QStringList { "1001", "1002", "1003", "1004", "1005", "2001" }));
            QCOMPARE(j->CB_Campo->currentIndex(), 1);
            QCOMPARE(j->CB_Operador->currentText(), QStringLiteral("Contendo"));
            QVERIFY(j->RB_Maiusculas->isChecked());
            QCOMPARE(j->focusWidget(), j->E_Pesquisa); // the window need not be active yet
            // The search button is enabled only while the edit holds text: one letter enables it,
            // and Backspace disables it again.
            QVERIFY(!j->B_Pesquisa->isEnabled());
            QTest::keyClicks(j->E_Pesquisa, QStringLiteral("x"));
            QVERIFY(j->B_Pesquisa->isEnabled());
            QTest::keyClick(j->E_Pesquisa, Qt::Key_Backspace);
            QVERIFY(!j->B_Pesquisa->isEnabled());
            visto = true;
            j->B_Cancela->click();
        });
        QVERIFY(visto);
        QVERIFY(r.isNull());
        // After cancel the query is expected to be closed.
        QVERIFY(!janela.Query->ativo());
    }

    // A ROWID column is never shown nor offered for the search, whatever case the database gives its name.
    void rowidEscondido_data() { test::addEngineRows(); }
    void rowidEscondido()
    {
        TF_PesquisaGlobal5 janela;
        bool escondida = false;
        QStringList campos;
        quandoModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *j) {
            // The ROWID column, column 0, is hidden in the grid. The field list is upper-cased
            // before comparing, so the check holds whatever case the name comes back in.
            escondida = j->Grid->isColumnHidden(0) && !j->Grid->isColumnHidden(1);
            for (int i = 0; i < j->CB_Campo->count(); ++i)
                campos << j->CB_Campo->itemText(i).toUpper();
            j->B_OK->click();
        });
        // Column 2 is returned and no search is made, so OK gives the first row's code.
        const QVariant r = janela.Open(
            QStringLiteral("SELECT sequencial_produto AS ROWID, codigo_produto AS CODIGO FROM korva_ven.produto"), 2,
            QStringLiteral("CODIGO"), pgWordSearch, 3, 1);
        QVERIFY(escondida);
        QCOMPARE(campos, QStringList { "CODIGO" });
        QCOMPARE(r.toString(), QStringLiteral("1001"));
    }

    void variasUmaNenhuma_data() { test::addEngineRows(); }
    void variasUmaNenhuma()
    {
        TF_PesquisaGlobal5 janela;
        QStringList achados;
        // Several rows: the cursor on the first, the user chooses.
        QVariant r = abrir5(janela, [&](TF_PesquisaGlobal5 *j) {
            // Upper-case "SU" finds the lower-case "suín…" products because Maiusculas is checked
            // by default.
            buscar(j, QStringLiteral("SU"));
            QVERIFY(j->isVisible());
            achados = coluna(j->Grid, 0);
            // After several hits the cursor is on row 0 and the grid has focus. Down and Return
            // then choose 1002.
            QCOMPARE(j->linhaAtual(), 0);
            QVERIFY(j->Grid->hasFocus());
            QTest::keyClick(j->Grid, Qt::Key_Down);
            QTest::keyClick(j->Grid, Qt::Key_Return);
        });
        QCOMPARE(achados, (QStringList { "1001", "1002", "1003", "1005" }));
        QCOMPARE(r.toString(), QStringLiteral("1002"));

        // One row: chosen at once.
        r = abrir5(janela, [&](TF_PesquisaGlobal5 *j) { buscar(j, QStringLiteral("lombo")); });
        QCOMPARE(r.toString(), QStringLiteral("1005"));

        // None: the empty list stays for another try.
        int linhas = -1;
        // No hit leaves an empty, still open list; Escape then returns null.
        r = abrir5(janela, [&](TF_PesquisaGlobal5 *j) {
            buscar(j, QStringLiteral("frango"));
            linhas = j->Grid->model()->rowCount();
            QVERIFY(j->isVisible());
            QTest::keyClick(j, Qt::Key_Escape);
        });
        QCOMPARE(linhas, 0);
        QVERIFY(r.isNull());
    }

    void operadoresECaixa_data() { test::addEngineRows(); }
    void operadoresECaixa()
    {
        TF_PesquisaGlobal5 janela;
        QStringList iniciado, identico, menor;
        abrir5(janela, [&](TF_PesquisaGlobal5 *j) {
            j->CB_Operador->setCurrentText(QStringLiteral("Iniciado"));
            buscar(j, QStringLiteral("p"));
            iniciado = coluna(j->Grid, 0);
            // The as-typed "p" finds nothing because the matching descriptions begin with a
            // capital P.
            j->RB_Identico->setChecked(true);
            buscar(j, QStringLiteral("p"));
            identico = coluna(j->Grid, 0);
            // The code field with "<" and "1003" keeps only 1001 and 1002.
            j->CB_Campo->setCurrentIndex(0);
            j->CB_Operador->setCurrentText(QStringLiteral("<"));
            buscar(j, QStringLiteral("1003"));
            menor = coluna(j->Grid, 0);
            j->B_Cancela->click();
        });
        QCOMPARE(iniciado, (QStringList { "1001", "1002", "1004" }));
        QCOMPARE(identico, QStringList());
        QCOMPARE(menor, (QStringList { "1001", "1002" }));
    }

    // What the user types is a value: quotes find themselves, SQL finds nothing and runs nowhere.
    void textoHostil_data() { test::addEngineRows(); }
    void textoHostil()
    {
        TF_PesquisaGlobal5 janela;
        // The quote is part of the value: "d'água" finds the single product 1004, which is chosen
        // at once.
        QVariant r = abrir5(janela, [&](TF_PesquisaGlobal5 *j) { buscar(j, QStringLiteral("d'água")); });
        QCOMPARE(r.toString(), QStringLiteral("1004"));

        // Each hostile text finds no row, and the table still holds its six products afterwards.
        for (const QString &hostil :
            { QStringLiteral("' OR '1'='1"), QStringLiteral("x'); DELETE FROM korva_ven.produto; --"),
                QStringLiteral("%' UNION SELECT 'a','b',1 FROM dual --") }) {
            int linhas = -1;
            abrir5(janela, [&](TF_PesquisaGlobal5 *j) {
                buscar(j, hostil);
                linhas = j->Grid->model()->rowCount();
                j->B_Cancela->click();
            });
            QCOMPARE(linhas, 0);
        }
        QCOMPARE(test::contar(QStringLiteral("korva_ven.produto")), 6);
    }

    void tituloOrdena_data() { test::addEngineRows(); }
    void tituloOrdena()
    {
        TF_PesquisaGlobal5 janela;
        QStringList primeira, segunda;
        abrir5(janela, [&](TF_PesquisaGlobal5 *j) {
            buscar(j, QStringLiteral("su"));
            // Both header clicks are expected to give the same ascending list, limited to the four
            // rows of the search.
            j->Grid->horizontalHeader()->sectionClicked(1);
            primeira = coluna(j->Grid, 1);
            j->Grid->horizontalHeader()->sectionClicked(1);
            segunda = coluna(j->Grid, 1);
            j->B_Cancela->click();
        });
        // Sorted by the description within the search just made.
        const QStringList esperado { "Costela suína congelada", "Lombo suíno", "Paleta suína resfriada",
            "Pernil suíno congelado" };
        QCOMPARE(primeira, esperado);
        QCOMPARE(segunda, esperado);
    }

    void simplesSemPainel_data() { test::addEngineRows(); }
    void simplesSemPainel()
    {
        TF_PesquisaGlobal5 janela;
        bool painel = true, grade = false, menu = true;
        quandoModal<TF_PesquisaGlobal5>([&](TF_PesquisaGlobal5 *j) {
            painel = j->Panel_Pesquisa->isVisible();
            grade = j->Grid->hasFocus();
            menu = j->Pesquisar1->isEnabled();
            QTest::keyClick(j->Grid, Qt::Key_Down);
            const QPoint linha = j->Grid->visualRect(j->Grid->currentIndex()).center();
            QTest::mouseClick(j->Grid->viewport(), Qt::LeftButton, {}, linha);
            QTest::mouseDClick(j->Grid->viewport(), Qt::LeftButton, {}, linha);
        });
        // pgSingle hides the panel, focuses the grid and disables the Pesquisar1 action. Down and
        // a double-click choose the second row, and column 2 returns its description.
        const QVariant r = janela.Open(produtos, 2, QString(), pgSingle, 3, 2);
        QVERIFY(!painel);
        QVERIFY(grade);
        QVERIFY(!menu);
        QCOMPARE(r.toString(), QStringLiteral("Paleta suína resfriada"));
    }

    // The second member offers the operators in its own order and leaves a single row to the user.
    void pesquisa2_data() { test::addEngineRows(); }
    void pesquisa2()
    {
        TF_PesquisaGlobal2 janela;
        // The second member shows "&Pesquisar" and lists Contendo first.
        QCOMPARE(janela.B_Pesquisa->text(), QStringLiteral("&Pesquisar"));
        QCOMPARE(janela.CB_Operador->itemText(0), QStringLiteral("Contendo"));
        int linhas = -1;
        bool aberta = false;
        QStringList ordenada;
        quandoModal<TF_PesquisaGlobal2>([&](TF_PesquisaGlobal2 *j) {
            QCOMPARE(j->CB_Operador->currentText(), QStringLiteral("Contendo"));
            // Here one hit leaves the window open for the user.
            buscar(j, QStringLiteral("LOMBO"));
            linhas = j->Grid->model()->rowCount();
            aberta = j->isVisible();
            // The single quote alone finds only "Pá d'água bovina", and the two sorts keep that
            // one row. Enter then returns its code, 1004.
            buscar(j, QStringLiteral("'"));
            j->Grid->horizontalHeader()->sectionClicked(1);
            j->Grid->horizontalHeader()->sectionClicked(1);
            ordenada = coluna(j->Grid, 1);
            j->Grid->setFocus();
            QTest::keyClick(j->Grid, Qt::Key_Enter);
        });
        const QVariant r = janela.Open(produtos, 1, pgWordSearch, 1, 2);
        QCOMPARE(linhas, 1);
        QVERIFY(aberta);
        QCOMPARE(ordenada, (QStringList { "Pá d'água bovina" }));
        QCOMPARE(r.toString(), QStringLiteral("1004"));
    }
};

QTEST_MAIN(TstPesquisaPorCampo)
#include "tst_TF_PesquisaGlobal5.moc"
