// Device warnings as the operator sees them: a message box with the warning caption and icon and one OK button,
// shown on the GUI thread also when the reading thread reports, which waits until it is answered.

#include "AvisoMensagemPadrao.h"
#include "AvisoPeriferico.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace korva::peripherals;

namespace {

struct Mostrada
{
    QString titulo;
    QString texto;
    QMessageBox::Icon icone = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botoes;
};

} // namespace

class TestAvisoMensagemPadrao : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { instalarAvisoMensagemPadrao(); }

    void caixaDeAviso_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("deOutraThread");
        QTest::addColumn<int>("icone");
        QTest::newRow("warning") << int(TipoAviso::Advertencia) << false << int(QMessageBox::Warning);
        QTest::newRow("warning from the reading thread")
            << int(TipoAviso::Advertencia) << true << int(QMessageBox::Warning);
        QTest::newRow("error") << int(TipoAviso::Erro) << false << int(QMessageBox::Critical);
    }
    void caixaDeAviso()
    {
        QFETCH(int, tipo);
        QFETCH(bool, deOutraThread);
        QFETCH(int, icone);
        QList<Mostrada> mostradas;
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            if (auto *caixa = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                mostradas.append({ caixa->windowTitle(), caixa->text(), caixa->icon(), caixa->standardButtons() });
                caixa->accept();
            } else if (QWidget *outra = QApplication::activeModalWidget()) {
                mostradas.append({ outra->windowTitle(), QString(), QMessageBox::NoIcon, {} });
                outra->close();
            }
        });
        vigia.start(20);

        const AvisoPeriferico aviso { QStringLiteral("Porta de Comunicação parametrizada \"COM3\" não existe ou está "
                                                     "indisponível."),
            TituloAdvertencia, TipoAviso(tipo) };
        if (deOutraThread) {
            std::unique_ptr<QThread> leitura(QThread::create([&] { avisar(aviso); }));
            leitura->start();
            QTRY_VERIFY_WITH_TIMEOUT(leitura->isFinished(), 20000);
        } else {
            avisar(aviso);
        }
        QCOMPARE(mostradas.size(), 1);
        QCOMPARE(mostradas.first().titulo, QStringLiteral(".:: Advertência ::."));
        QCOMPARE(mostradas.first().texto, aviso.texto);
        QCOMPARE(int(mostradas.first().icone), icone);
        QCOMPARE(mostradas.first().botoes, QMessageBox::StandardButtons(QMessageBox::Ok));
    }
};

QTEST_MAIN(TestAvisoMensagemPadrao)
#include "tst_AvisoMensagemPadrao.moc"
