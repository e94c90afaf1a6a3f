// Keys, value and range of the numeric edit, typed as an operator would type them.

#include "TNumEdit.h"

#include <QLineEdit>
#include <QLocale>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// The edit and outro share one window. Moving the focus between them produces the real focus-in
// and focus-out events the edit reacts to.
class TstTNumEdit : public QObject
{
    Q_OBJECT

    QWidget *janela = nullptr;
    TNumEdit *edit = nullptr;
    QLineEdit *outro = nullptr;

    // '<' '>' arrows, 'H' Home, 'E' End, 'B' backspace; anything else is typed.
    static void digitar(QWidget *w, const QString &teclas)
    {
        for (const QChar c : teclas) {
            // H, E and B stand for keys, so those capital letters can never be typed as characters
            // through this helper.
            switch (c.unicode()) {
            case '<':
                QTest::keyClick(w, Qt::Key_Left);
                break;
            case '>':
                QTest::keyClick(w, Qt::Key_Right);
                break;
            case 'H':
                QTest::keyClick(w, Qt::Key_Home);
                break;
            case 'E':
                QTest::keyClick(w, Qt::Key_End);
                break;
            case 'B':
                QTest::keyClick(w, Qt::Key_Backspace);
                break;
            default:
                QTest::keyClick(w, c.toLatin1());
                break;
            }
        }
    }

private slots:
    void initTestCase()
    {
        // The module's locale: comma for decimals, point for thousands.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }

    // A new window per test, deleted in cleanup together with its children.
    void init()
    {
        janela = new QWidget;
        edit = new TNumEdit(janela);
        outro = new QLineEdit(janela);
        auto *layout = new QVBoxLayout(janela);
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela->show();
        janela->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(janela));
    }

    void cleanup() { delete janela; }

    void teclas_data()
    {
        QTest::addColumn<int>("decimais");
        QTest::addColumn<double>("inicial");
        QTest::addColumn<QString>("teclas");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor");

        // Entering the edit selects all, so the first key replaces the value.
        QTest::newRow("comma with two decimals") << 2 << 0.0 << "1,5"
                                                 << "1,5" << 1.5;
        QTest::newRow("point enters the locale's separator") << 2 << 0.0 << "1.5"
                                                             << "1,5" << 1.5;
        QTest::newRow("no decimals refuses the separator") << 0 << 0.0 << "1,5"
                                                           << "15" << 15.0;
        QTest::newRow("letters and symbols are dropped") << 2 << 0.0 << "1a+2 x"
                                                         << "12" << 12.0;
        QTest::newRow("minus turns the sign, caret kept") << 2 << 12.0 << "E-"
                                                          << "-12,00" << -12.0;
        QTest::newRow("minus twice restores the sign") << 2 << 12.0 << "E--"
                                                       << "12,00" << 12.0;
        QTest::newRow("minus over the whole text is typed") << 2 << 12.0 << "-5"
                                                            << "-5" << -5.0;
        // Home puts the caret in front of the minus, where the 9 is refused.
        QTest::newRow("nothing in front of the minus") << 2 << -12.0 << "H9"
                                                       << "-12,00" << -12.0;
        QTest::newRow("second separator jumps behind the first") << 2 << 0.0 << "12,3,4"
                                                                 << "12,43" << 12.43;
        QTest::newRow("decimals full at the end") << 2 << 0.0 << "1,234"
                                                  << "1,23" << 1.23;
        QTest::newRow("decimals full inside overwrites") << 2 << 0.0 << "1,23<<9"
                                                         << "1,92" << 1.92;
        QTest::newRow("backspace") << 2 << 0.0 << "12B"
                                   << "1" << 1.0;
        QTest::newRow("empty text reads zero") << 2 << 7.0 << "B"
                                               << "" << 0.0;
        QTest::newRow("minus sign alone reads zero") << 2 << 7.0 << "-"
                                                     << "-" << 0.0;
        QTest::newRow("three decimals") << 3 << 0.0 << "0,1234"
                                        << "0,123" << 0.123;
    }

    void teclas()
    {
        QFETCH(int, decimais);
        QFETCH(double, inicial);
        QFETCH(QString, teclas);
        QFETCH(QString, texto);
        QFETCH(double, valor);

        // Focus goes to outro first, so the edit gets a real Tab focus-in, which selects all its
        // text (checked below).
        outro->setFocus(Qt::TabFocusReason);
        edit->setDecimals(decimais);
        edit->setValue(inicial);
        edit->setFocus(Qt::TabFocusReason);
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), edit->text());
        digitar(edit, teclas);
        QCOMPARE(edit->text(), texto);
        QCOMPARE(edit->Value(), valor);
    }

    void sinalMantemCursor()
    {
        outro->setFocus(Qt::TabFocusReason);
        edit->setValue(123.45);
        edit->setFocus(Qt::TabFocusReason);
        // Home and two rights put the caret after "12", at position 2. Adding the sign moves it to
        // 3, and removing the sign brings it back to 2.
        digitar(edit, "H>>");
        QTest::keyClick(edit, '-');
        QCOMPARE(edit->text(), QStringLiteral("-123,45"));
        QCOMPARE(edit->cursorPosition(), 3); // still between "2" and "3"
        QTest::keyClick(edit, '-');
        QCOMPARE(edit->cursorPosition(), 2);
    }

    void foraDeFoco()
    {
        edit->setValue(1234.5);
        // The editing text has no thousands separator. The display groups with a point unless
        // setShowSeparator(false) is called.
        QCOMPARE(edit->textoEdicao(), QStringLiteral("1234,50"));
        QCOMPARE(edit->textoExibido(), QStringLiteral("1.234,50"));
        edit->setShowSeparator(false);
        QCOMPARE(edit->textoExibido(), QStringLiteral("1234,50"));
    }

    void faixa()
    {
        outro->setFocus(Qt::TabFocusReason);
        edit->setMinValue(1);
        edit->setMaxValue(10);
        edit->setDecimals(0);
        QSignalSpy foraDaFaixa(edit, &TNumEdit::OnOutOfRange);
        edit->setFocus(Qt::TabFocusReason);
        // 20 is above the 1 to 10 range. Leaving the edit emits OnOutOfRange once and hands the
        // focus back with the text selected; the focus comes back later, hence QTRY.
        digitar(edit, "20");
        outro->setFocus(Qt::TabFocusReason);
        QCOMPARE(foraDaFaixa.count(), 1);
        QTRY_VERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), QStringLiteral("20"));

        // The 5 replaces the selected 20. It is in range, so no new signal is emitted and the
        // focus stays in outro.
        digitar(edit, "5");
        outro->setFocus(Qt::TabFocusReason);
        QCOMPARE(foraDaFaixa.count(), 1);
        QTest::qWait(20);
        QVERIFY(outro->hasFocus());

        // Both limits zero: no range at all.
        edit->setMinValue(0);
        edit->setMaxValue(0);
        edit->setFocus(Qt::TabFocusReason);
        // With both limits at zero, -99 is accepted and the count stays at 1.
        digitar(edit, "-99");
        outro->setFocus(Qt::TabFocusReason);
        QCOMPARE(foraDaFaixa.count(), 1);
    }

    void cliqueSelecionaTudo()
    {
        edit->setValue(42);
        outro->setFocus(Qt::TabFocusReason);
        // A click near the left edge still selects the whole text, shown with two decimals as
        // "42,00".
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(5, edit->height() / 2));
        QVERIFY(edit->hasFocus());
        QCOMPARE(edit->selectedText(), QStringLiteral("42,00"));
    }
};

QTEST_MAIN(TstTNumEdit)
#include "tst_TNumEdit.moc"
