// The standard message: what it shows, its sound, and its use from a worker thread.

#include "TF_MensagemPadrao.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

class TstTF_MensagemPadrao : public QObject
{
    Q_OBJECT

    QTemporaryDir configuracao;

    struct Visto
    {
        bool aberta = false;
        QString texto;
        int tamanho = 0;
        int altura = 0; // the height the label draws its text in
        bool sim = true, ok = false, nao = true, modal = false;
        QThread *thread = nullptr;
        std::optional<korva::SomErro::Saida> som;
    };

    // Reads the open message window when it shows, then presses its OK button.
    static void lerEFechar(Visto *visto)
    {
        QTimer::singleShot(0, [visto] {
            auto *janela = qobject_cast<TF_MensagemPadrao *>(QApplication::activeModalWidget());
            if (!janela) {
                lerEFechar(visto);
                return;
            }
            visto->aberta = true;
            visto->texto = janela->lblMsg->text();
            visto->tamanho = janela->lblMsg->font().pointSize();
            visto->altura = janela->lblMsg->fontMetrics()
                                .boundingRect(QRect(0, 0, janela->lblMsg->width(), 10000),
                                    int(janela->lblMsg->alignment()) | Qt::TextWordWrap, visto->texto)
                                .height();
            visto->sim = janela->btnSim->isVisible();
            visto->ok = janela->btnOk->isVisible();
            visto->nao = janela->btnNao->isVisible();
            visto->modal = janela->isModal();
            visto->thread = janela->thread();
            visto->som = janela->somTocado();
            QTest::mouseClick(janela->btnOk, Qt::LeftButton);
        });
    }

    static void usarSom(const QString &arquivo)
    {
        QSettings settings(
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"));
        settings.setValue(QStringLiteral("sound/errorFile"), arquivo);
    }

private slots:
    void initTestCase()
    {
        // The station's settings of this test live in a folder of its own.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configuracao.path());
    }

    void mostraSoOk()
    {
        Visto visto;
        lerEFechar(&visto);
        ExibirMensagem(QStringLiteral("  Balança desconectada.\n "), 14, false);
        QVERIFY(visto.aberta);
        QCOMPARE(visto.texto, QStringLiteral("Balança desconectada."));
        QCOMPARE(visto.tamanho, 14);
        QVERIFY(visto.modal);
        QVERIFY(visto.ok);
        QVERIFY(!visto.sim);
        QVERIFY(!visto.nao);
        QVERIFY(!visto.som.has_value());
        QVERIFY(!QApplication::activeModalWidget());
    }

    // Print failures, the missing-parameter list and "Código Técnico do Erro" break their lines with CR: each line
    // shows on its own, as tall as the same text broken with LF.
    void linhasComCR()
    {
        const auto alturaVista = [](const QString &texto) {
            Visto visto;
            lerEFechar(&visto);
            ExibirMensagem(texto, 9, false);
            return visto.altura;
        };
        const QString comCR = QStringLiteral(
            "Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => 1280");
        const QString comLF = QString(comCR).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        const int alturaCR = alturaVista(comCR);
        const int alturaLF = alturaVista(comLF);
        const int alturaUma = alturaVista(QStringLiteral("Código Técnico do Erro => 1280"));
        QVERIFY(alturaUma > 0);
        QCOMPARE(alturaCR, alturaLF);
        QVERIFY2(alturaCR >= 3 * alturaUma, qPrintable(QStringLiteral("%1 / %2").arg(alturaCR).arg(alturaUma)));
    }

    void somAusenteBipa()
    {
        usarSom(configuracao.filePath(QStringLiteral("nao-existe.wav")));
        QCOMPARE(korva::SomErro::arquivoConfigurado(), configuracao.filePath(QStringLiteral("nao-existe.wav")));
        Visto visto;
        lerEFechar(&visto);
        ExibirMensagem(QStringLiteral("Peso fora da faixa"), 10, true);
        QVERIFY(visto.aberta);
        QVERIFY(visto.som.has_value());
        QCOMPARE(*visto.som, korva::SomErro::Saida::Bipe);
    }

    void padraoSemConfiguracao()
    {
        QSettings settings(
            QSettings::IniFormat, QSettings::UserScope, QStringLiteral("korva"), QStringLiteral("station"));
        settings.remove(QStringLiteral("sound/errorFile"));
        settings.sync();
        QCOMPARE(korva::SomErro::arquivoConfigurado(), korva::SomErro::arquivoPadrao());
    }

    // A worker that reports a problem waits for the operator; the window itself lives on the GUI thread.
    void deUmaThread()
    {
        Visto visto;
        std::atomic<bool> voltou { false };
        QThread *worker = QThread::create([&] {
            ExibirMensagem(QStringLiteral("Impressora sem papel"), 10, false);
            voltou = true;
        });
        // Checked while the message is open: the worker is still waiting.
        bool esperavaAoMostrar = false;
        QTimer::singleShot(0, [&] {
            lerEFechar(&visto);
            QTimer::singleShot(0, [&] { esperavaAoMostrar = !voltou; });
        });
        worker->start();
        QTRY_VERIFY_WITH_TIMEOUT(visto.aberta, 10000);
        QVERIFY(worker->wait(10000));
        QVERIFY(voltou);
        QVERIFY(esperavaAoMostrar);
        QCOMPARE(visto.texto, QStringLiteral("Impressora sem papel"));
        QCOMPARE(visto.thread, qApp->thread());
        delete worker;
    }
};

QTEST_MAIN(TstTF_MensagemPadrao)
#include "tst_TF_MensagemPadrao.moc"
