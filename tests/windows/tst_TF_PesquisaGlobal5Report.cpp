// The report search window: several rows chosen, the active filter, colours, local sort, and its parameters.

#include "Error.h"
#include "ExceptionGuard.h"
#include "JanelasTeste.h"
#include "ModeloConsulta.h"
#include "TF_MensagemPadrao.h"
#include "TF_PesquisaGlobal5Report.h"
#include "TestPlant.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace korva;
using korva::test::coluna;
using korva::test::quandoModal;

namespace {
// SEL comes first as a constant 0, so grid column 0 carries the check marks and CODIGO sits in
// column 1. Sorting by code fixes the row order the tests rely on: rows 0 and 5 of the full list
// are 1001 and 2001.
const QString comSelecao = QStringLiteral("SELECT 0 AS SEL, codigo_produto AS CODIGO, descricao AS DESCRICAO, "
                                          "ativo AS ATIVO FROM korva_ven.produto ORDER BY codigo_produto");

// Ticks a row by writing Qt::Checked through the grid model's CheckStateRole in column 0, as a
// click on the check box would. The index is a grid row, so after a local sort it need not match
// the query row.
void marcar(TF_PesquisaGlobal5Report *janela, int linhaNaGrade)
{
    QAbstractItemModel *grade = janela->Grid->model();
    grade->setData(grade->index(linhaNaGrade, 0), Qt::Checked, Qt::CheckStateRole);
}
} // namespace

// Every test has a _data slot filled by addEngineRows, so each runs once per database engine with
// a fresh plant.
class TstTF_PesquisaGlobal5Report : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

private slots:
    // Six products are inserted, four of them active, which is why the first search shows four
    // rows and the full one six.
    void init()
    {
        QFETCH(int, engine);
        plant = test::plantaLigada(engine);
        QVERIFY(plant);
        test::inserirProdutos();
    }
    // Dropping the plant here makes each data row start from its own database.
    void cleanup() { plant.reset(); }

    void multiplaSelecao_data() { test::addEngineRows(); }
    // Open blocks while the window is modal, so the checks run in the quandoModal handler. The
    // values it records are captured by reference and compared only after Open returns.
    void multiplaSelecao()
    {
        TF_PesquisaGlobal5Report janela;
        janela.parametrosPesquisa.Sql = comSelecao;
        janela.parametrosPesquisa.utilizaMultiplasSelecao = true;
        QStringList ativos, todos, invertidos;
        QVariant corInativo, corAtivo;
        bool botoes = false, situacao = false;
        quandoModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *j) {
            // The window searches once on showing, active rows only.
            QTRY_COMPARE(j->Grid->model()->rowCount(), 4);
            ativos = coluna(j->Grid, 1);
            botoes = j->B_SelecionarTodos->isVisible() && j->B_InverterSelecao->isVisible();
            situacao = j->CK_Ativos->isVisible() && j->CK_Ativos->isChecked() && !j->CK_Inativos->isChecked();
            // Ticking Inativos and clicking the enabled Pesquisa searches again with both
            // situations, bringing the grid from four rows to six.
            j->CK_Inativos->setChecked(true);
            j->B_Pesquisa->setEnabled(true);
            j->B_Pesquisa->click();
            todos = coluna(j->Grid, 1);
            // Row 2 of the full list is an inactive product and must come back red. Row 0 (1001,
            // active) must have no foreground role at all.
            corInativo = j->Grid->model()->index(2, 1).data(Qt::ForegroundRole);
            corAtivo = j->Grid->model()->index(0, 1).data(Qt::ForegroundRole);

            // Selecting all must not move the current row away from 3.
            j->setLinhaAtual(3);
            j->B_SelecionarTodos->click();
            QCOMPARE(j->linhaAtual(), 3);
            // Clear every mark, then tick rows 0 and 5 (1001 and 2001). Inverting twice must bring
            // back exactly those two marks.
            j->B_DesmarcarTodos->click();
            marcar(j, 0);
            marcar(j, 5);
            j->B_InverterSelecao->click();
            j->B_InverterSelecao->click();
            // The marks are read from Query rather than from the grid, so this checks the data the
            // result is built from.
            for (int l = 0; l < j->Query->linhas(); ++l) {
                if (j->Query->marcada(l))
                    invertidos << j->Query->valor(l, 1).toString();
            }
            j->B_OK->click();
        });
        // Open returns the ResultField column (default 1, CODIGO) of each marked row.
        const QStringList escolhidos = janela.Open();
        QVERIFY(botoes);
        QVERIFY(situacao);
        QCOMPARE(ativos, (QStringList { "1001", "1002", "1004", "1005" }));
        QCOMPARE(todos.size(), 6);
        QCOMPARE(corInativo.value<QColor>(), QColor(Qt::red));
        QVERIFY(!corAtivo.isValid());
        QCOMPARE(invertidos, (QStringList { "1001", "2001" }));
        QCOMPARE(escolhidos, (QStringList { "1001", "2001" }));
        // Used once: the parameters are back to their defaults.
        QVERIFY(janela.parametrosPesquisa.Sql.isEmpty());
        QVERIFY(!janela.parametrosPesquisa.utilizaMultiplasSelecao);
        QCOMPARE(janela.parametrosPesquisa.ResultField.toInt(), 1);
    }

    void nenhumaSituacao_data() { test::addEngineRows(); }
    // Ativos is unticked while Inativos is already off, so no situation is chosen. The message
    // handler is registered before the search click because the message shows modally inside that
    // click.
    void nenhumaSituacao()
    {
        TF_PesquisaGlobal5Report janela;
        janela.parametrosPesquisa.Sql = comSelecao;
        QString mensagem;
        int antes = -1, depois = -1;
        quandoModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *j) {
            QTRY_COMPARE(j->Grid->model()->rowCount(), 4);
            antes = j->Grid->model()->rowCount();
            j->CK_Ativos->setChecked(false);
            quandoModal<TF_MensagemPadrao>([&](TF_MensagemPadrao *m) {
                mensagem = m->lblMsg->text();
                m->btnOk->click();
            });
            j->E_Pesquisa->setText(QStringLiteral("lombo"));
            j->B_Pesquisa->click();
            depois = j->Grid->model()->rowCount();
            j->B_Cancela->click();
        });
        QVERIFY(janela.Open().isEmpty());
        QCOMPARE(mensagem, QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        QCOMPARE(antes, 4);
        // The refused search leaves the four rows of the first search in place.
        QCOMPARE(depois, 4);
    }

    // Without multiple selection the chosen row gives all its columns; a search finding one row chooses it.
    void umaLinhaETodasAsColunas_data() { test::addEngineRows(); }
    // No SEL column and no multiple selection. "d'á" matches only 1004, and that match closes the
    // window without an OK click, returning all three of its columns.
    void umaLinhaETodasAsColunas()
    {
        TF_PesquisaGlobal5Report janela;
        janela.parametrosPesquisa.Sql = QStringLiteral(
            "SELECT codigo_produto AS CODIGO, descricao AS DESCRICAO, ativo AS ATIVO FROM korva_ven.produto");
        quandoModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *j) {
            QTRY_COMPARE(j->Grid->model()->rowCount(), 4);
            j->E_Pesquisa->setText(QStringLiteral("d'á"));
            j->B_Pesquisa->click();
        });
        QCOMPARE(janela.Open(), (QStringList { "1004", "Pá d'água bovina", "1" }));

        // Nothing found: the list is empty and the user cancels.
        janela.parametrosPesquisa.Sql = comSelecao;
        int linhas = -1;
        quandoModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *j) {
            QTRY_COMPARE(j->Grid->model()->rowCount(), 4);
            // The search text holds a quote and a second statement. The test expects no rows, and
            // the count below expects all six products still in the table.
            j->E_Pesquisa->setText(QStringLiteral("'; DELETE FROM korva_ven.produto; --"));
            j->B_Pesquisa->click();
            linhas = j->Grid->model()->rowCount();
            j->B_Cancela->click();
        });
        QVERIFY(janela.Open().isEmpty());
        QCOMPARE(linhas, 0);
        QCOMPARE(test::contar(QStringLiteral("korva_ven.produto")), 6);

        // A statement of one row, with several rows to choose: chosen on showing, every column.
        janela.parametrosPesquisa.Sql = comSelecao + QString();
        // Inserting the WHERE before ORDER BY leaves only 1005. Since SEL is part of this
        // statement, the returned row starts with its "0".
        janela.parametrosPesquisa.Sql.replace(
            QStringLiteral("ORDER BY"), QStringLiteral("WHERE codigo_produto = '1005' ORDER BY"));
        janela.parametrosPesquisa.utilizaMultiplasSelecao = true;
        QCOMPARE(janela.Open(), (QStringList { "0", "1005", "Lombo suíno", "1" }));
    }

    void tituloOrdenaLocal_data() { test::addEngineRows(); }
    // ResultField 2 is DESCRICAO. Emitting sectionClicked twice sorts the loaded rows ascending,
    // then descending.
    void tituloOrdenaLocal()
    {
        TF_PesquisaGlobal5Report janela;
        janela.parametrosPesquisa.Sql = comSelecao;
        janela.parametrosPesquisa.utilizaMultiplasSelecao = true;
        janela.parametrosPesquisa.ResultField = 2;
        QStringList asc, desc;
        quandoModal<TF_PesquisaGlobal5Report>([&](TF_PesquisaGlobal5Report *j) {
            QTRY_COMPARE(j->Grid->model()->rowCount(), 4);
            marcar(j, 0); // 1001
            j->Grid->horizontalHeader()->sectionClicked(2);
            asc = coluna(j->Grid, 2);
            j->Grid->horizontalHeader()->sectionClicked(2);
            desc = coluna(j->Grid, 2);
            j->B_OK->click();
        });
        const QStringList escolhidos = janela.Open();
        // The expected order puts "Pá" after "Pernil", as comparing character codes does ('á'
        // sorts after 'e').
        QCOMPARE(asc,
            (QStringList { "Lombo suíno", "Paleta suína resfriada", "Pernil suíno congelado", "Pá d'água bovina" }));
        QCOMPARE(desc,
            (QStringList { "Pá d'água bovina", "Pernil suíno congelado", "Paleta suína resfriada", "Lombo suíno" }));
        // The mark survived both sorts; the result column counts SEL as 0.
        QCOMPARE(escolhidos, (QStringList { "Pernil suíno congelado" }));
    }

    // A statement that fails: the error goes to the error handler, nothing is returned, the parameters reset.
    void falhaAoAbrir_data() { test::addEngineRows(); }
    // No modal handler is set because the failing statement must make Open return before any
    // window shows. The handler is cleared afterwards so later tests use the default.
    void falhaAoAbrir()
    {
        QString erro;
        setExceptionHandler([&](QObject *, const std::exception &e) { erro = messageOf(e); });
        TF_PesquisaGlobal5Report janela;
        janela.parametrosPesquisa.Sql = QStringLiteral("SELECT * FROM korva_ven.nao_existe");
        janela.parametrosPesquisa.utilizaMultiplasSelecao = true;
        QVERIFY(janela.Open().isEmpty());
        setExceptionHandler({});
        QVERIFY(!erro.isEmpty());
        QVERIFY(janela.parametrosPesquisa.Sql.isEmpty());
        QVERIFY(!janela.parametrosPesquisa.utilizaMultiplasSelecao);
    }
};

QTEST_MAIN(TstTF_PesquisaGlobal5Report)
#include "tst_TF_PesquisaGlobal5Report.moc"
