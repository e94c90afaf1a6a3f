// The search window on the caller's own statement: the :WordSearch parameter, title sorts and the failed sort.

#include "JanelasTeste.h"
#include "ModeloConsulta.h"
#include "TF_MensagemPadrao.h"
#include "TF_PesquisaGlobal.h"
#include "TestPlant.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace korva;
using korva::test::coluna;
using korva::test::quandoModal;

namespace {
// The caller's own statement already has :WordSearch in its WHERE, and the window binds the typed
// text to it.
const QString comParametro = QStringLiteral("SELECT codigo_produto AS CODIGO, descricao AS DESCRICAO "
                                            "FROM korva_ven.produto WHERE UPPER(descricao) LIKE :WordSearch");

// The whole text is replaced in one insert, then the search button is clicked.
void buscar(TF_PesquisaGlobal *janela, const QString &texto)
{
    janela->E_Pesquisa->setFocus();
    janela->E_Pesquisa->selectAll();
    janela->E_Pesquisa->insert(texto);
    janela->B_Pesquisa->click();
}

} // namespace

class TstTF_PesquisaGlobal : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

private slots:
    void init()
    {
        QFETCH(int, engine);
        plant = test::plantaLigada(engine);
        QVERIFY(plant);
        test::inserirProdutos();
    }
    void cleanup() { plant.reset(); }

    void modosDaPalavra_data() { test::addEngineRows(); }
    void modosDaPalavra()
    {
        TF_PesquisaGlobal janela;
        janela.Query->SQL = QStringList { comParametro };
        // ResultField 1 returns the code, and GetResults(2) below returns the description.
        janela.ResultField = 1;
        janela.WordSearch = true;
        QStringList todos, conteudo, acentuada, iniciado, finalizado, hostil;
        int umaLinha = -1;
        quandoModal<TF_PesquisaGlobal>([&](TF_PesquisaGlobal *j) {
            QVERIFY(j->Panel_Pesquisa->isVisible());
            QVERIFY(j->E_Pesquisa->text().isEmpty());
            todos = coluna(j->Grid, 0);
            // " su " is trimmed and matched as a contained word, which gives the four "suín…"
            // products.
            buscar(j, QStringLiteral(" su "));
            conteudo = coluna(j->Grid, 0);
            buscar(j, QStringLiteral("água"));
            acentuada = coluna(j->Grid, 0);
            j->RB_Iniciado->setChecked(true);
            buscar(j, QStringLiteral("p"));
            iniciado = coluna(j->Grid, 0);
            j->RB_Finalizado->setChecked(true);
            buscar(j, QStringLiteral("congelada"));
            finalizado = coluna(j->Grid, 0);
            j->RB_Conteudo->setChecked(true);
            // The quote and OR text are matched as a value, so nothing is found.
            buscar(j, QStringLiteral("' OR 1=1 --"));
            hostil = coluna(j->Grid, 0);
            // No single-row rule here: the user still chooses.
            buscar(j, QStringLiteral("lombo"));
            // One row found does not close the window; the test still has to press OK.
            umaLinha = j->Grid->model()->rowCount();
            QVERIFY(j->isVisible());
            j->B_OK->click();
        });
        // Open blocks until B_OK, then returns the code of the current row; Results holds one
        // value per column.
        const QVariant r = janela.Open();
        QCOMPARE(todos.size(), 6);
        QCOMPARE(conteudo, (QStringList { "1001", "1002", "1003", "1005" }));
        QCOMPARE(iniciado, (QStringList { "1001", "1002", "1004" }));
        QCOMPARE(acentuada, (QStringList { "1004" }));
        QCOMPARE(finalizado, (QStringList { "1003" }));
        QCOMPARE(hostil, QStringList());
        QCOMPARE(umaLinha, 1);
        QCOMPARE(r.toString(), QStringLiteral("1005"));
        QCOMPARE(janela.GetResults(2).toString(), QStringLiteral("Lombo suíno"));
        QCOMPARE(janela.Results.size(), 2);
    }

    void tituloAscDesc_data() { test::addEngineRows(); }
    void tituloAscDesc()
    {
        TF_PesquisaGlobal janela;
        janela.Query->SQL = QStringList { comParametro };
        // With WordSearch off the search panel is hidden.
        janela.WordSearch = false;
        QStringList asc, desc, outra;
        QString comando;
        bool painel = true;
        quandoModal<TF_PesquisaGlobal>([&](TF_PesquisaGlobal *j) {
            painel = j->Panel_Pesquisa->isVisible();
            // The header click is emitted directly. A second click on the same column flips
            // ascending to descending.
            j->Grid->horizontalHeader()->sectionClicked(1);
            asc = coluna(j->Grid, 0);
            j->Grid->horizontalHeader()->sectionClicked(1);
            desc = coluna(j->Grid, 0);
            // The statement after two clicks keeps the caller's :WordSearch condition, and the
            // order is appended after it.
            comando = j->Query->SQL.join(QLatin1Char('\n'));
            // Another column starts ascending again, giving the codes in order.
            j->Grid->horizontalHeader()->sectionClicked(0);
            outra = coluna(j->Grid, 0);
            j->B_Cancela->click();
        });
        // Cancel makes Open return a null value.
        QVERIFY(janela.Open().isNull());
        QVERIFY(!painel);
        // Bacon, Costela, Lombo, Paleta, Pernil, Pá d'água (the accent sorts after the plain letters)
        QCOMPARE(asc.first(), QStringLiteral("2001"));
        QCOMPARE(desc.first(), asc.last());
        QCOMPARE(desc.last(), QStringLiteral("2001"));
        QVERIFY(comando.contains(QLatin1String("LIKE :WordSearch order by")));
        QVERIFY(comando.endsWith(QLatin1String("DESC /* ORDER DESC */")));
        QCOMPARE(outra, (QStringList { "1001", "1002", "1003", "1004", "1005", "2001" }));
    }

    // A statement the title sort cannot rebuild: the message, then the list as it was.
    void ordenacaoQueFalha_data() { test::addEngineRows(); }
    void ordenacaoQueFalha()
    {
        TF_PesquisaGlobal janela;
        // The inner ORDER BY inside the subquery is what the title sort cannot rebuild. The rows
        // stay in the inner DESC order, so 2001 comes first.
        const QString comando = QStringLiteral("SELECT * FROM (SELECT codigo_produto AS CODIGO FROM korva_ven.produto "
                                               "ORDER BY codigo_produto DESC) x");
        janela.Query->SQL = QStringList { comando };
        janela.WordSearch = false;
        QString mensagem;
        QStringList depois;
        QStringList sql;
        quandoModal<TF_PesquisaGlobal>([&](TF_PesquisaGlobal *j) {
            // This handler is registered inside the outer one, so it catches the message that the
            // header click opens.
            quandoModal<TF_MensagemPadrao>([&](TF_MensagemPadrao *m) {
                mensagem = m->lblMsg->text();
                m->btnOk->click();
            });
            j->Grid->horizontalHeader()->sectionClicked(0);
            depois = coluna(j->Grid, 0);
            sql = j->Query->SQL;
            j->B_Cancela->click();
        });
        janela.Open();
        QCOMPARE(mensagem, QStringLiteral("Erro no filtro!"));
        // After the failure the statement is restored unchanged and all six rows remain.
        QCOMPARE(sql, QStringList { comando });
        QCOMPARE(depois.first(), QStringLiteral("2001"));
        QCOMPARE(depois.size(), 6);
    }
};

QTEST_MAIN(TstTF_PesquisaGlobal)
#include "tst_TF_PesquisaGlobal.moc"
