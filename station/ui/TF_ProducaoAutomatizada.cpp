#include "TF_ProducaoAutomatizada.h"

#include "AbortoSilencioso.h"
#include "CommonRoutines.h"
#include "ConsultasEstacao.h"
#include "Espera.h"
#include "ExceptionGuard.h"
#include "Fornecedor.h"
#include "StationSettings.h"
#include "TF_Preview.h"
#include "TextosGrade.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDeadlineTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

using korva::guard;
using korva::guarded;
using namespace korva::station;

namespace {

const char *const Parado = QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "Parado");
const char *const AguardandoIniciar = QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "Aguardando iniciar o processo...");
const char *const AguardandoPesagem = QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "Aguardando a pesagem...");

// The statuses the reading thread reports, by supplier; the thread sends them as written and the window shows them
// in the user's language.
[[maybe_unused]] const char *const estadosDaLeitura[] = {
    QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "ERP Disponível - Aguardando Retorno Server Aplipack..."),
    QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "ERP Disponível - Aguardando Retorno..."),
    QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "ERP Disponível - Aguardando..."),
    QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "Executando Processo..."),
    QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "Processando Retorno..."),
    QT_TRANSLATE_NOOP("TF_ProducaoAutomatizada", "Lendo Peso..."),
};
const QColor corVerde(0x00, 0x80, 0x00);
const QColor corVermelha(0xCC, 0x00, 0x00);
const QColor corCinza(0xA0, 0xA0, 0xA4);
constexpr int intervaloReinicio = 1500000;
// How long the restart waits for the old thread to end.
constexpr int esperaReinicio = 30000;

void pintar(QWidget *widget, const QColor &cor)
{
    QPalette paleta = widget->palette();
    paleta.setColor(QPalette::Window, cor);
    paleta.setColor(QPalette::Button, cor);
    widget->setPalette(paleta);
}

QFrame *amostraCor(QWidget *pai, const QString &nome, const QColor &cor)
{
    auto *amostra = new QFrame(pai);
    amostra->setObjectName(nome);
    amostra->setFixedSize(12, 12);
    amostra->setFrameShape(QFrame::Box);
    amostra->setAutoFillBackground(true);
    pintar(amostra, cor);
    return amostra;
}

QWidget *rotulado(QWidget *pai, QLabel *&rotulo, QWidget *campo)
{
    auto *caixa = new QWidget(pai);
    auto *layout = new QVBoxLayout(caixa);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    rotulo = new QLabel(caixa);
    layout->addWidget(rotulo);
    layout->addWidget(campo);
    return caixa;
}

} // namespace

TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget *parent)
    : QDialog(parent)
    , m_contexto(std::make_shared<ContextoEstacao>())
{
    setObjectName(QStringLiteral("F_ProducaoAutomatizada"));
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    resize(1137, 634);
    // System menu and maximize, no minimize.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
        | Qt::WindowCloseButtonHint);
    montarControles();
    traduzir();
}

void TF_ProducaoAutomatizada::traduzir()
{
    setWindowTitle(
        m_tituloAsuan ? tr("Produção Automática - Asuan") : tr("Produção Automática - Conexão Balança/Leitor Serial"));
    m_rotuloLinha->setText(tr("Linha de Produção"));
    m_rotuloData->setText(tr("Data de Produção"));
    m_rotuloEstacao->setText(tr("Estação de Trabalho"));
    mostrarLegendaInicio(m_legendaParar);
    mostrarEstado(m_estado);
    btnatualizar->setToolTip(tr("Atualizar registros"));
    btnTabelaErros->setToolTip(tr("Imprimir tabela de erros"));
    m_legendaErrosGerais->setText(tr("Erros gerais"));
    m_legendaCaixaUtilizada->setText(tr("Caixa já utilizada"));
    cbMonitorar->setText(tr("Monitorar"));
    cbUltimaEtiqueta->setText(tr("Última etiqueta"));
    emit MainTable->headerDataChanged(Qt::Horizontal, 0, ModeloProducao::QuantidadeColunas - 1);
}

void TF_ProducaoAutomatizada::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

void TF_ProducaoAutomatizada::mostrarEstado(const QString &estado)
{
    m_estado = estado;
    edtprogresso->setText(tr(estado.toUtf8().constData()));
}

void TF_ProducaoAutomatizada::mostrarLegendaInicio(bool parar)
{
    m_legendaParar = parar;
    btnInicio->setText(parar ? tr("Parar") : tr("Iniciar"));
}

TF_ProducaoAutomatizada::~TF_ProducaoAutomatizada()
{
    // A thread still finishing its box keeps the context alive; it only has to know it must end.
    if (m_threadLeitura)
        m_threadLeitura->solicitarParada();
}

void TF_ProducaoAutomatizada::montarControles()
{
    DBLookupComboBox1 = new QComboBox(this);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(260);
    cxDateEdit1 = new QDateEdit(this);
    cxDateEdit1->setObjectName(QStringLiteral("cxDateEdit1"));
    cxDateEdit1->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    cxDateEdit1->setCalendarPopup(true);
    edtestacao = new QLineEdit(this);
    edtestacao->setObjectName(QStringLiteral("edtestacao"));
    edtestacao->setEnabled(false);

    pnInicio = new QFrame(this);
    pnInicio->setObjectName(QStringLiteral("pnInicio"));
    pnInicio->setFixedSize(124, 50);
    pnInicio->setAutoFillBackground(true);
    btnInicio = new QPushButton(pnInicio);
    btnInicio->setObjectName(QStringLiteral("btnInicio"));
    btnInicio->setFlat(true);
    btnInicio->setAutoFillBackground(true);
    btnInicio->setFont(QFont(QStringLiteral("Tahoma"), 15, QFont::Bold));
    btnInicio->setStyleSheet(QStringLiteral("color: white; border: none;"));
    auto *layoutInicio = new QVBoxLayout(pnInicio);
    layoutInicio->setContentsMargins(0, 0, 0, 0);
    layoutInicio->addWidget(btnInicio);

    auto *topo = new QHBoxLayout;
    topo->addWidget(rotulado(this, m_rotuloLinha, DBLookupComboBox1));
    topo->addWidget(rotulado(this, m_rotuloData, cxDateEdit1));
    topo->addWidget(rotulado(this, m_rotuloEstacao, edtestacao));
    topo->addStretch(1);
    topo->addWidget(pnInicio);

    edtprogresso = new QLineEdit(this);
    edtprogresso->setObjectName(QStringLiteral("edtprogresso"));
    edtprogresso->setReadOnly(true);
    edtprogresso->setFont(QFont(QStringLiteral("Tahoma"), 24));
    mostrarEstado(QString::fromUtf8(Parado));
    edtprogressoChange(edtprogresso->text());

    btnatualizar = new QToolButton(this);
    btnatualizar->setObjectName(QStringLiteral("btnatualizar"));
    btnatualizar->setAutoRaise(true);
    btnatualizar->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    btnTabelaErros = new QToolButton(this);
    btnTabelaErros->setObjectName(QStringLiteral("btnTabelaErros"));
    btnTabelaErros->setAutoRaise(true);
    btnTabelaErros->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    pnERROR_9999 = amostraCor(this, QStringLiteral("pnERROR_9999"), corErroGeral);
    pnERROR_0005 = amostraCor(this, QStringLiteral("pnERROR_0005"), corCaixaUtilizada);
    cbMonitorar = new QCheckBox(this);
    cbMonitorar->setObjectName(QStringLiteral("cbMonitorar"));
    cbMonitorar->setVisible(false);

    auto *barra = new QHBoxLayout;
    barra->addWidget(btnatualizar);
    barra->addWidget(btnTabelaErros);
    barra->addSpacing(12);
    barra->addWidget(pnERROR_9999);
    m_legendaErrosGerais = new QLabel(this);
    barra->addWidget(m_legendaErrosGerais);
    barra->addSpacing(8);
    barra->addWidget(pnERROR_0005);
    m_legendaCaixaUtilizada = new QLabel(this);
    barra->addWidget(m_legendaCaixaUtilizada);
    barra->addStretch(1);
    barra->addWidget(cbMonitorar);
    cbUltimaEtiqueta = new QCheckBox(this);
    cbUltimaEtiqueta->setObjectName(QStringLiteral("cbUltimaEtiqueta"));
    barra->addWidget(cbUltimaEtiqueta);

    MainTable = new ModeloProducao(this);
    cxGrid1DBTableView1 = new QTableView(this);
    cxGrid1DBTableView1->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    cxGrid1DBTableView1->setModel(MainTable);
    cxGrid1DBTableView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1DBTableView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1DBTableView1->setWordWrap(true);
    cxGrid1DBTableView1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    cxGrid1DBTableView1->verticalHeader()->setVisible(false);
    cxGrid1DBTableView1->horizontalHeader()->setStretchLastSection(true);
    korva::TextosGrade::mostrarSemDados(cxGrid1DBTableView1);
    const int larguras[] = { 135, 70, 60, 200, 80, 60, 85, 40, 60, 90 };
    for (int coluna = 0; coluna < int(std::size(larguras)); ++coluna)
        cxGrid1DBTableView1->setColumnWidth(coluna, larguras[coluna]);

    pnlLog = new QWidget(this);
    pnlLog->setObjectName(QStringLiteral("pnlLog"));
    mmMonitorar = new QPlainTextEdit(pnlLog);
    mmMonitorar->setObjectName(QStringLiteral("mmMonitorar"));
    mmMonitorar->setReadOnly(true);
    // A log left ticked all shift would grow without end: the oldest lines go.
    mmMonitorar->setMaximumBlockCount(
        korva::positiveSetting(*korva::stationSettings(), QStringLiteral("monitor/maxLines"), 5000));
    auto *layoutLog = new QVBoxLayout(pnlLog);
    layoutLog->setContentsMargins(0, 0, 0, 0);
    layoutLog->addWidget(mmMonitorar);
    pnlLog->setVisible(false);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(topo);
    layout->addWidget(edtprogresso);
    layout->addLayout(barra);
    imgUltimaEtiqueta = new korva::station::QuadroEtiqueta(this);
    imgUltimaEtiqueta->setObjectName(QStringLiteral("imgUltimaEtiqueta"));
    m_divisor = new QSplitter(Qt::Horizontal, this);
    m_divisor->addWidget(cxGrid1DBTableView1);
    m_divisor->addWidget(imgUltimaEtiqueta);
    m_divisor->setStretchFactor(0, 3);
    m_divisor->setStretchFactor(1, 1);
    m_divisor->setCollapsible(0, false);
    layout->addWidget(m_divisor, 1);
    layout->addWidget(pnlLog);

    // The picture is drawn off the label job and the reading thread; the window only shows it.
    m_ultimaEtiqueta = new korva::station::UltimaEtiqueta(this);
    connect(m_ultimaEtiqueta, &korva::station::UltimaEtiqueta::desenhada, imgUltimaEtiqueta,
        &korva::station::QuadroEtiqueta::mostrar);
    m_ultimaEtiqueta->ouvirEtiquetas();
    const bool mostrarEtiqueta
        = korva::stationSettings()->value(QStringLiteral("janela/ultimaEtiqueta"), true).toBool();
    cbUltimaEtiqueta->setChecked(mostrarEtiqueta);
    imgUltimaEtiqueta->setVisible(mostrarEtiqueta);
    connect(cbUltimaEtiqueta, &QCheckBox::toggled, this, [this](bool marcado) {
        guard(this, [this, marcado] {
            imgUltimaEtiqueta->setVisible(marcado);
            korva::stationSettings()->setValue(QStringLiteral("janela/ultimaEtiqueta"), marcado);
        });
    });

    TimerThread = new QTimer(this);
    TimerThread->setObjectName(QStringLiteral("TimerThread"));
    TimerThread->setInterval(intervaloReinicio);

    pintar(pnInicio, corCinza);
    pnInicio->setEnabled(false);

    // F10 wins over whatever control has the focus, as the form's key preview did.
    auto *f10 = new QShortcut(QKeySequence(Qt::Key_F10), this);
    f10->setContext(Qt::WindowShortcut);
    connect(f10, &QShortcut::activated, this, guarded(this, &TF_ProducaoAutomatizada::FormKeyDown));
    connect(btnInicio, &QPushButton::clicked, this, [this] { guard(this, [this] { btnInicioClick(); }); });
    connect(DBLookupComboBox1, &QComboBox::activated, this,
        [this](int indice) { guard(this, [this, indice] { escolherLinha(indice); }); });
    connect(cxDateEdit1, &QDateEdit::dateChanged, this, [this] { guard(this, [this] { AtualizarBotaoInicio(); }); });
    connect(btnatualizar, &QToolButton::clicked, this, [this] { guard(this, [this] { btnatualizarClick(); }); });
    connect(btnTabelaErros, &QToolButton::clicked, this, [this] { guard(this, [this] { btnTabelaErrosClick(); }); });
    connect(edtprogresso, &QLineEdit::textChanged, this, guarded(this, &TF_ProducaoAutomatizada::edtprogressoChange));
    connect(TimerThread, &QTimer::timeout, this, guarded(this, &TF_ProducaoAutomatizada::TimerThreadTimer));
    connect(cbMonitorar, &QCheckBox::clicked, this, guarded(this, &TF_ProducaoAutomatizada::cbMonitorarClick));
}

QSqlRecord TF_ProducaoAutomatizada::linhaAtual() const
{
    return m_linhaAtual >= 0 && m_linhaAtual < m_Q_Empresa.size() ? m_Q_Empresa.at(m_linhaAtual) : QSqlRecord();
}

void TF_ProducaoAutomatizada::escolherLinha(int indice)
{
    if (DBLookupComboBox1->currentIndex() != indice)
        DBLookupComboBox1->setCurrentIndex(indice);
    if (indice != m_linhaAtual) {
        m_linhaAtual = indice;
        Q_EmpresaAfterScroll();
    }
    AtualizarBotaoInicio();
}

void TF_ProducaoAutomatizada::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        guard(this, [this] { FormShow(); });
}

void TF_ProducaoAutomatizada::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);

    m_Q_Empresa = Consultas::linhasDoUsuario();
    {
        // The list shows no line until the operator picks one; the query itself stands on its first row.
        const QSignalBlocker semEventos(DBLookupComboBox1);
        DBLookupComboBox1->clear();
        for (const QSqlRecord &linha : std::as_const(m_Q_Empresa))
            DBLookupComboBox1->addItem(linha.value(QStringLiteral("descricao")).toString());
        DBLookupComboBox1->setCurrentIndex(-1);
    }
    m_linhaAtual = m_Q_Empresa.isEmpty() ? -1 : 0;
    Q_EmpresaAfterScroll();

    const QString fornecedor = linhaAtual().value(QStringLiteral("fornecedor_esteira_automat")).toString();
    m_tituloAsuan = fornecedor == Fornecedor::Asuan;
    setWindowTitle(
        m_tituloAsuan ? tr("Produção Automática - Asuan") : tr("Produção Automática - Conexão Balança/Leitor Serial"));
    AtualizarBotaoInicio();
    cxDateEdit1->setDate(korva::db::DataServidor().date());
    edtestacao->setText(korva::db::NomeEstacao());
    m_contexto->nomeEstacao.definir(edtestacao->text());

    const QVariant empresa = linhaAtual().value(QStringLiteral("codigo_empresa"));
    m_contexto->parametros.definir(Consultas::parametrosEmpresa(empresa));
    m_contexto->parametrosProducao.definir(Consultas::parametrosProducao(empresa, edtestacao->text()));

    mostrarEstado(QString::fromUtf8(AguardandoIniciar));
    TimerThread->stop();
    TimerThread->setInterval(intervaloReinicio);
    m_contexto->codControleConexao = 10;
}

void TF_ProducaoAutomatizada::AtualizarBotaoInicio()
{
    if (!edtestacao->text().isEmpty() && !DBLookupComboBox1->currentText().isEmpty()
        && !cxDateEdit1->text().isEmpty()) {
        if (m_legendaParar) {
            pintar(pnInicio, corVermelha);
        } else {
            pintar(pnInicio, corVerde);
            pnInicio->setEnabled(true);
        }
    } else {
        pintar(pnInicio, corCinza);
        pnInicio->setEnabled(false);
    }
}

void TF_ProducaoAutomatizada::Q_EmpresaAfterScroll()
{
    AtualizarBotaoInicio();
    const QSqlRecord linha = linhaAtual();
    m_contexto->linhaAtual.definir(linha);
    const QList<QSqlRecord> processos
        = Consultas::processosManuais(linha.value(QStringLiteral("id_linha_producao")).toLongLong());
    m_contexto->processoAtual.definir(processos.isEmpty() ? QSqlRecord() : processos.first());
}

void TF_ProducaoAutomatizada::FormKeyDown()
{
    if (pnInicio->isEnabled())
        btnInicioClick();
}

void TF_ProducaoAutomatizada::keyPressEvent(QKeyEvent *event)
{
    // The station closes through its close box only, never on a stray Escape.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_ProducaoAutomatizada::btnInicioClick()
{
    if (!m_legendaParar)
        iniciarThread();
    else
        ControlarProcesso(0);
}

void TF_ProducaoAutomatizada::iniciarThread()
{
    mmMonitorar->clear();
    m_contexto->linhaAtual.definir(linhaAtual());
    m_contexto->nomeEstacao.definir(edtestacao->text());
    TThreadLeitura *thread = nullptr;
    try {
        thread = new TThreadLeitura(m_contexto, m_fabricaLeitor, m_fabricaProcessador);
    } catch (const AbortoSilencioso &) {
        // The reader has told the operator why; the window stays stopped.
        return;
    }
    connect(thread, &TThreadLeitura::statusAlterado, this, &TF_ProducaoAutomatizada::mostrarEstado);
    connect(
        thread, &TThreadLeitura::atualizarRegistros, this, [this] { guard(this, [this] { btnatualizarClick(); }); });
    connect(thread, &TThreadLeitura::monitoragem, this, guarded(this, &TF_ProducaoAutomatizada::Monitoragem));
    connect(thread, &QThread::finished, this, [this, thread] { guard(this, [&] { ExecutarDepoisThread(thread); }); });
    m_threadLeitura = thread;
    try {
        ControlarProcesso(1);
    } catch (...) {
        // Not started: nothing else holds it, and the window goes back to stopped.
        if (!thread->isRunning() && !thread->isFinished()) {
            m_threadLeitura = nullptr;
            delete thread;
            ControlarProcesso(0);
        }
        throw;
    }
}

void TF_ProducaoAutomatizada::mostrarIconesBorda(bool executando)
{
    // While running the window has no close box. The native window is told directly: changing a shown widget's
    // flags would hide it, and hiding a dialog ends its exec().
    Qt::WindowFlags flags = windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    flags |= Qt::WindowMaximizeButtonHint;
    if (!executando)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    overrideWindowFlags(flags);
    if (QWindow *janela = windowHandle())
        janela->setFlags(flags);
}

void TF_ProducaoAutomatizada::ControlarProcesso(int modo)
{
    TThreadLeitura *thread = m_threadLeitura;
    const bool asuan = thread && thread->execucao().vEsteira == Fornecedor::Asuan;
    if (modo == 1) {
        mostrarIconesBorda(true);
        m_contexto->vErroThread = false;
        mostrarEstado(QString::fromUtf8(AguardandoPesagem));
        mostrarLegendaInicio(true);
        pintar(pnInicio, corVermelha);
        if (asuan)
            TimerThread->start();
        if (thread) {
            // The run's values (utiliza_rendimento among them) were read when the thread was made.
            thread->LimparDadosCaixa();
            if (!thread->isRunning() && !thread->isFinished())
                thread->start();
        }
    } else {
        mostrarIconesBorda(false);
        mostrarEstado(QString::fromUtf8(Parado));
        mostrarLegendaInicio(false);
        pintar(pnInicio, corVerde);
        if (asuan)
            TimerThread->stop();
        if (thread) {
            thread->leitor().ParadaEstacao();
            if (!thread->paradaSolicitada()) {
                thread->DesconectarThread();
                thread->solicitarParada();
            }
            Monitoragem(QStringLiteral("Finalizando Processo"));
        }
    }
    DBLookupComboBox1->setEnabled(modo != 1);
    cxDateEdit1->setEnabled(modo != 1);
}

void TF_ProducaoAutomatizada::ExecutarDepoisThread(TThreadLeitura *thread)
{
    // The end of a thread the restart has already replaced says nothing about the running one.
    if (m_threadLeitura && m_threadLeitura != thread)
        return;
    mostrarEstado(QString::fromUtf8(Parado));
    if (m_contexto->vErroThread)
        ControlarProcesso(0);
    if (m_threadLeitura == thread)
        m_threadLeitura = nullptr;
}

void TF_ProducaoAutomatizada::btnatualizarClick()
{
    const qint64 linha = linhaAtual().value(QStringLiteral("id_linha_producao")).toLongLong();
    MainTable->definirLinhas(Consultas::producaoDoDia(cxDateEdit1->date(), linha));
    cxGrid1DBTableView1->resizeRowsToContents();
}

void TF_ProducaoAutomatizada::btnTabelaErrosClick()
{
    ppRListError.linhas = Erros::tabelaErros();
    const auto preview = std::make_unique<TF_Preview>(this);
    preview->Execute(ppRListError);
}

void TF_ProducaoAutomatizada::edtprogressoChange(const QString &texto)
{
    QPalette paleta = edtprogresso->palette();
    paleta.setColor(QPalette::Text, texto == tr(Parado) ? Qt::red : Qt::black);
    edtprogresso->setPalette(paleta);
}

void TF_ProducaoAutomatizada::TimerThreadTimer()
{
    // Stops the running thread and starts a fresh one once the old one has ended, so that no box is taken by
    // both. One that does not end in time leaves the station stopped.
    const QPointer<TThreadLeitura> antiga = m_threadLeitura;
    btnInicioClick();
    if (antiga && !korva::peripherals::aguardarThread(*antiga, QDeadlineTimer(esperaReinicio))) {
        Monitoragem(QStringLiteral("Reinício cancelado: a thread anterior não terminou"), QDateTime::currentDateTime());
        return;
    }
    btnInicioClick();
}

void TF_ProducaoAutomatizada::Monitoragem(const QString &FMsg, const QDateTime &quando)
{
    if (cbMonitorar->isChecked())
        mmMonitorar->appendPlainText(
            quando.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss:zzz")) + QStringLiteral(": ") + FMsg);
}

void TF_ProducaoAutomatizada::cbMonitorarClick(bool marcado)
{
    if (marcado)
        mmMonitorar->clear();
}

void TF_ProducaoAutomatizada::closeEvent(QCloseEvent *event)
{
    guard(this, [this] { FormClose(); });
    QDialog::closeEvent(event);
}

void TF_ProducaoAutomatizada::FormClose()
{
    if (m_threadLeitura && !m_threadLeitura->paradaSolicitada())
        m_threadLeitura->solicitarParada();
    m_threadLeitura = nullptr;
}
