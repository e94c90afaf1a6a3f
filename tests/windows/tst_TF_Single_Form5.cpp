// The keys of the family's base form: Enter moves on, Esc and "&Sair" close.

#include "TF_Single_Form5.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Widgets are added to corpo() in this order, and that order is the chain Enter follows from field
// to field.
class Cadastro : public TF_Single_Form5
{
public:
    Cadastro()
    {
        codigo = new QLineEdit(this);
        nome = new QLineEdit(this);
        observacao = new QPlainTextEdit(this);
        grade = new QTableView(this);
        modelo.setRowCount(2);
        modelo.setColumnCount(3);
        grade->setModel(&modelo);
        corpo()->addWidget(codigo);
        corpo()->addWidget(nome);
        corpo()->addWidget(observacao);
        corpo()->addWidget(grade);
    }
    QLineEdit *codigo;
    QLineEdit *nome;
    QPlainTextEdit *observacao;
    QTableView *grade;
    QStandardItemModel modelo;
};
} // namespace

// Each test gets a new form that is shown and active, because key clicks need an active window to
// reach the focused widget.
class TstTF_Single_Form5 : public QObject
{
    Q_OBJECT

    std::unique_ptr<Cadastro> form;

private slots:
    void init()
    {
        form = std::make_unique<Cadastro>();
        form->show();
        form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
    }
    void cleanup() { form.reset(); }

    void layout()
    {
        QCOMPARE(form->B_Sair->text(), QStringLiteral("&Sair"));
        QCOMPARE(form->B_Sair->toolTip(), QStringLiteral("Fechar a tela"));
        // Escape is bound to the Sair1 action, which is what escFecha relies on.
        QCOMPARE(form->Sair1->shortcut(), QKeySequence(Qt::Key_Escape));
    }

    // Return and keypad Enter both move the focus on. The form stays open and the typed text is
    // kept, so Enter neither closes the form nor clears the field.
    void enterPassaAoProximoCampo()
    {
        form->codigo->setFocus();
        QTest::keyClicks(form->codigo, QStringLiteral("1001"));
        QTest::keyClick(form->codigo, Qt::Key_Return);
        QVERIFY(form->nome->hasFocus());
        QVERIFY(form->isVisible());
        QTest::keyClick(form->nome, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(form->observacao->hasFocus());
        QCOMPARE(form->codigo->text(), QStringLiteral("1001"));
    }

    // In the plain text edit, Return inserts a line break and the focus stays put.
    void enterNoMemoQuebraLinha()
    {
        form->observacao->setFocus();
        QTest::keyClicks(form->observacao, QStringLiteral("a"));
        QTest::keyClick(form->observacao, Qt::Key_Return);
        QTest::keyClicks(form->observacao, QStringLiteral("b"));
        QCOMPARE(form->observacao->toPlainText(), QStringLiteral("a\nb"));
        QVERIFY(form->observacao->hasFocus());
    }

    // In the grid, Return moves to the next column. From the last column (1,2) it wraps to column
    // 0 of the same row, (1,0), not to the next row.
    void enterNaGradeVaiParaProximaColuna()
    {
        form->grade->setFocus();
        form->grade->setCurrentIndex(form->modelo.index(1, 1));
        QTest::keyClick(form->grade, Qt::Key_Return);
        QCOMPARE(form->grade->currentIndex(), form->modelo.index(1, 2));
        QTest::keyClick(form->grade, Qt::Key_Return);
        QCOMPARE(form->grade->currentIndex(), form->modelo.index(1, 0));
        QVERIFY(form->grade->hasFocus());
    }

    void escFecha()
    {
        form->nome->setFocus();
        QTest::keyClick(form->nome, Qt::Key_Escape);
        QVERIFY(!form->isVisible());
    }

    void sairFecha()
    {
        form->B_Sair->click();
        QVERIFY(!form->isVisible());
    }
};

QTEST_MAIN(TstTF_Single_Form5)
#include "tst_TF_Single_Form5.moc"
