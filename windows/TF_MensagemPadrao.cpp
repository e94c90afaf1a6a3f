#include "TF_MensagemPadrao.h"

#include "ExceptionGuard.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <memory>

Q_LOGGING_CATEGORY(lcMensagem, "korva.windows.message")

TF_MensagemPadrao::TF_MensagemPadrao(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("F_MensagemPadrao"));
    setFixedSize(710, 295);

    lblMsg = new QLabel(this);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    lblMsg->setFixedSize(682, 242);
    QFont fonte(QStringLiteral("Verdana"), 10, QFont::Bold);
    lblMsg->setFont(fonte);
    QPalette cores = lblMsg->palette();
    cores.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(cores);

    btnSim = new QPushButton(this);
    btnSim->setObjectName(QStringLiteral("btnSim"));
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnNao = new QPushButton(this);
    btnNao->setObjectName(QStringLiteral("btnNao"));
    connect(btnSim, &QPushButton::clicked, this, [this] { done(QDialogButtonBox::Yes); });
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnNao, &QPushButton::clicked, this, [this] { done(QDialogButtonBox::No); });

    auto *botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnSim);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnNao);
    botoes->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 10, 14, 10);
    layout->addWidget(lblMsg, 0, Qt::AlignHCenter);
    layout->addLayout(botoes);
    traduzir();
}

void TF_MensagemPadrao::traduzir()
{
    setWindowTitle(tr("Mensagem"));
    btnSim->setText(tr("&Sim"));
    btnOk->setText(tr("Ok"));
    btnNao->setText(tr("&Não"));
}

void TF_MensagemPadrao::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

void TF_MensagemPadrao::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    korva::guard(this, [this] { FormShow(); });
}

void TF_MensagemPadrao::FormShow()
{
    m_som.reset();
    if (DisparaSomErro)
        m_som = korva::SomErro::tocar(this, korva::SomErro::arquivoConfigurado());
}

static void mostrarMensagem(const QString &texto, int tamanhoFonte, bool somErro)
{
    auto janela = std::make_unique<TF_MensagemPadrao>();
    QFont fonte = janela->lblMsg->font();
    if (tamanhoFonte > 0)
        fonte.setPointSize(tamanhoFonte);
    janela->lblMsg->setFont(fonte);
    // The plant's texts break lines with a lone CR, which a label draws as nothing.
    QString linhas = texto.trimmed();
    linhas.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    janela->lblMsg->setText(linhas);
    janela->DisparaSomErro = somErro;
    janela->btnSim->hide();
    janela->btnNao->hide();
    janela->btnOk->show();
    janela->exec();
}

void ExibirMensagem(const QString &texto, int tamanhoFonte, bool somErro)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!qobject_cast<QApplication *>(app)) {
        qCWarning(lcMensagem).noquote() << "message without a window:" << texto.trimmed();
        return;
    }
    if (QThread::currentThread() == app->thread()) {
        mostrarMensagem(texto, tamanhoFonte, somErro);
        return;
    }
    // Widgets live on the GUI thread only; the worker waits there until the operator has read the message.
    QMetaObject::invokeMethod(
        app, [&] { korva::guard(nullptr, [&] { mostrarMensagem(texto, tamanhoFonte, somErro); }); },
        Qt::BlockingQueuedConnection);
}
