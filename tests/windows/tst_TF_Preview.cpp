// The report preview: produced once per showing, page keys, page edit and zoom.

#include "Relatorio.h"
#include "TF_Preview.h"
#include "TNumEdit.h"

#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

namespace {
// A long list: several pages of numbered lines.
class Lista : public korva::Relatorio
{
public:
    int linhas = 400;

protected:
    QString titulo() const override { return QStringLiteral("Lista de teste"); }
    void montarCorpo(QTextDocument &documento) const override
    {
        QTextCursor cursor(&documento);
        for (int i = 1; i <= linhas; ++i)
            cursor.insertText(QStringLiteral("Linha %1\n").arg(i));
    }
};
} // namespace

class TstTF_Preview : public QObject
{
    Q_OBJECT

    Lista relatorio;

    static void teclar(TF_Preview &preview, Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QTest::keyClick(preview.NumEdit1, tecla, mod);
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void navegacao()
    {
        TF_Preview preview;
        QSignalSpy produzido(&preview, &TF_Preview::relatorioProduzido);
        QCOMPARE(preview.windowTitle(), QStringLiteral("Visualização"));
        QCOMPARE(preview.L_Status->text(), QStringLiteral("..."));

        bool verificado = false;
        QTimer::singleShot(0, &preview, [&] {
            // The checks run inside the modal showing; QVERIFY returns from this lambda on failure.
            [&] {
                QTRY_VERIFY(preview.NumEdit1->hasFocus());
                QVERIFY(preview.Executed);
                QVERIFY(preview.paginas() >= 3);
                QCOMPARE(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));

                // Entering the page edit again does not produce the report again.
                preview.AdrockComboBox1->setFocus();
                preview.NumEdit1->setFocus();
                preview.AdrockComboBox1->setFocus();
                preview.NumEdit1->setFocus();
                QCOMPARE(produzido.count(), 1);

                // End scrolls to the bottom of the page; Ctrl+End goes to the last page.
                QScrollBar *vertical = preview.vista()->verticalScrollBar();
                const int topo = vertical->value();
                teclar(preview, Qt::Key_End);
                QVERIFY(vertical->value() > topo);
                QCOMPARE(preview.paginaAtual(), 1);
                teclar(preview, Qt::Key_End, Qt::ControlModifier);
                QCOMPARE(preview.paginaAtual(), preview.paginas());
                QCOMPARE(int(preview.NumEdit1->Value()), preview.paginas());
                teclar(preview, Qt::Key_Home, Qt::ControlModifier);
                QCOMPARE(preview.paginaAtual(), 1);

                // Page Down from the bottom of a page goes on to the next one.
                teclar(preview, Qt::Key_End);
                teclar(preview, Qt::Key_PageDown);
                QCOMPARE(preview.paginaAtual(), 2);
                teclar(preview, Qt::Key_Home);
                teclar(preview, Qt::Key_PageUp);
                QCOMPARE(preview.paginaAtual(), 1);

                // The typed page, with Enter.
                preview.NumEdit1->selectAll();
                QTest::keyClick(preview.NumEdit1, '3');
                QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
                QCOMPARE(preview.paginaAtual(), 3);
                QCOMPARE(preview.L_Status->text(), QStringLiteral("Página 3 de %1").arg(preview.paginas()));

                preview.SpeedButton3->click();
                QCOMPARE(preview.paginaAtual(), 1);
                preview.SpeedButton5->click();
                QCOMPARE(preview.paginaAtual(), 2);
                preview.SpeedButton4->click();
                QCOMPARE(preview.paginaAtual(), 1);
                preview.SpeedButton6->click();
                QCOMPARE(preview.paginaAtual(), preview.paginas());

                // A zoom from the list, then the focus is back in the page edit.
                preview.AdrockComboBox1->setFocus();
                preview.AdrockComboBox1->setCurrentIndex(5);
                emit preview.AdrockComboBox1->activated(5);
                QCOMPARE(preview.ppViewer1->zoomFactor(), 0.5);
                QTRY_VERIFY(preview.NumEdit1->hasFocus());
                verificado = true;
            }();
            preview.B_Sair->click();
        });
        preview.Execute(relatorio);
        QVERIFY(verificado);
        QCOMPARE(produzido.count(), 1);
        QVERIFY(!preview.Executed);

        // A second showing produces the report again, once, and starts at the page width again.
        QTimer::singleShot(0, &preview, [&] {
            QTRY_VERIFY(preview.NumEdit1->hasFocus());
            QTest::keyClick(&preview, Qt::Key_Escape);
        });
        preview.Execute(relatorio);
        QCOMPARE(produzido.count(), 2);
        QCOMPARE(preview.AdrockComboBox1->currentIndex(), 0);
    }
};

QTEST_MAIN(TstTF_Preview)
#include "tst_TF_Preview.moc"
