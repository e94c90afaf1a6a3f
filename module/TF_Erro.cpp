#include "TF_Erro.h"

#include "Error.h"
#include "ExceptionGuard.h"
#include "Query.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>

#include <memory>

Q_LOGGING_CATEGORY(lcErro, "korva.errors.window")

using korva::db::Query;

// The window has no frame of its own: the background picture draws one, with a light band behind the symbol.
static QPixmap fundo(const QSize &tamanho)
{
    QPixmap imagem(tamanho);
    imagem.fill(Qt::white);
    QPainter painter(&imagem);
    QLinearGradient faixa(0, 0, 150, 0);
    faixa.setColorAt(0, QColor(0xC8, 0xD7, 0xEE));
    faixa.setColorAt(1, Qt::white);
    painter.fillRect(QRect(0, 0, 150, tamanho.height()), faixa);
    painter.setPen(QPen(QColor(Qt::darkBlue), 2));
    painter.drawRect(QRect(QPoint(1, 1), tamanho - QSize(2, 2)));
    return imagem;
}

TF_Erro::TF_Erro(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
{
    setObjectName(QStringLiteral("F_Erro"));
    setFixedSize(479, 208);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, Qt::white);
    setPalette(background);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 479, 208);
    Image1->setPixmap(fundo(size()));

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setGeometry(164, 14, 53, 57);
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(159, 71, 305, 90);
    Memo1->setReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(QStringLiteral("color: navy; background: white;"));
    Memo1->setContextMenuPolicy(Qt::CustomContextMenu);
    Memo1->installEventFilter(this);

    SpeedButton1 = new QPushButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setGeometry(270, 169, 100, 25);
    SpeedButton1->setFlat(true);
    SpeedButton1->setCursor(Qt::PointingHandCursor);
    SpeedButton1->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    connect(SpeedButton1, &QPushButton::clicked, this, korva::guarded(this, &TF_Erro::SpeedButton1Click));

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    m_copiar = PopupMenu1->addAction(QString());
    m_copiar->setObjectName(QStringLiteral("Copiarinformaestcnicas1"));
    connect(m_copiar, &QAction::triggered, this,
        [this] { korva::guard(this, [this] { Copiarinformaestcnicas1Click(); }); });
    m_fechar = PopupMenu1->addAction(QString());
    m_fechar->setObjectName(QStringLiteral("Fechar1"));
    m_fechar->setShortcut(QKeySequence(Qt::Key_Return));
    connect(m_fechar, &QAction::triggered, this, [this] { korva::guard(this, [this] { SpeedButton1Click(); }); });
    connect(Memo1, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &at) { PopupMenu1->popup(Memo1->mapToGlobal(at)); });
    traduzir();
}

// The window's own texts follow the language; the message in the memo is the server's, as the server gave it, and
// the technical information stays in the words the plant's support reads.
void TF_Erro::traduzir()
{
    setWindowTitle(tr("Mensagem"));
    SpeedButton1->setText(tr("&OK"));
    m_copiar->setText(tr("Copiar informações técnicas"));
    m_fechar->setText(tr("Fechar"));
}

void TF_Erro::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

void TF_Erro::Translate(QObject *, const std::exception &e)
{
    const QString message = korva::messageOf(e);
    if (message.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        try {
            contabilizacao();
        } catch (const std::exception &failure) {
            // The handler is the last stop: what went wrong while listing the inconsistencies is shown the
            // ordinary way rather than lost.
            qCWarning(lcErro).noquote() << "accounting inconsistencies failed:" << korva::messageOf(failure);
            preparar(korva::messageOf(failure));
            exec();
        }
        return;
    }
    preparar(message);
    exec();
}

void TF_Erro::preparar(const QString &message)
{
    sMensagemTecnica = message;
    Memo1->setPlainText(mensagemParaUsuario(message));
}

// The server turns known raw texts into messages for the user. When it cannot be asked (connection lost,
// routine missing), the raw text is the best we can show.
QString TF_Erro::mensagemParaUsuario(const QString &raw)
{
    try {
        Query query;
        query << "select pkg_erro_mensagem_erro(:1) mensagem from dual";
        query.bind(QStringLiteral("1"), raw).exec();
        return query.next() ? query.value(QStringLiteral("mensagem")).toString() : QString();
    } catch (const std::exception &failure) {
        qCWarning(lcErro).noquote() << "error message translation failed:" << korva::messageOf(failure);
        return raw;
    }
}

void TF_Erro::contabilizacao()
{
    {
        Query grava;
        grava << "SELECT pkg_inconsistencia_contabil_grava_inconsistencia() AS ok FROM dual";
        grava.exec();
    }
    // The recorded inconsistencies are cleared whatever happens while they are shown.
    try {
        auto janela = std::make_unique<TF_ProcessarContabilizacaoInconsistencia>();
        exibirInconsistencias(*janela);
    } catch (...) {
        limparInconsistencias();
        throw;
    }
    limparInconsistencias();
}

void TF_Erro::exibirInconsistencias(TF_ProcessarContabilizacaoInconsistencia &janela)
{
    if (janela.reabrirConsulta())
        janela.exec();
}

void TF_Erro::limparInconsistencias()
{
    Query zera;
    zera << "SELECT pkg_inconsistencia_contabil_zera_inconsistencia() AS ok FROM dual";
    zera.exec();
    zera.clear();
    zera << "DELETE FROM KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO WHERE usuario = usuario_banco()";
    zera.exec();
}

void TF_Erro::SpeedButton1Click()
{
    done(QDialog::Accepted);
}

QString TF_Erro::informacoesTecnicas() const
{
    const QStringList lines { QStringLiteral("****** Mensagem Exibida ******"), Memo1->toPlainText(), QString(),
        QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica };
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QApplication::clipboard()->setText(informacoesTecnicas());
}

void TF_Erro::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SpeedButton1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Enter in the memo is the pop-up menu's "Fechar" shortcut.
bool TF_Erro::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            korva::guard(this, [this] { SpeedButton1Click(); });
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
