#include "TThreadLeitura.h"

#include "Error.h"
#include "Espera.h"
#include "ExceptionGuard.h"
#include "Fornecedor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(lcLeitura, "korva.station.thread")

namespace korva::station {

namespace {

// Threads that have not been freed yet, so that the module's exit can stop and await them.
QMutex vivasMutex;
QSet<TThreadLeitura *> vivas;

// How long the destructor waits for a cycle that is still running (a box being recorded).
constexpr int esperaNoFim = 30000;

} // namespace

TThreadLeitura::TThreadLeitura(std::shared_ptr<ContextoEstacao> contexto, const FabricaLeitor &fabricaLeitor,
    const FabricaProcessador &fabricaProcessador)
    : m_contexto(std::move(contexto))
    , m_execucao(montarExecucao(*m_contexto))
    , m_leitor(fabricaLeitor(m_execucao, *m_contexto))
    , m_processador(fabricaProcessador())
    , m_ciclo(m_execucao, *m_contexto, *m_leitor, *m_processador, *this)
{
    m_leitor->definirMonitoragem([this](const QString &mensagem) { Monitoragem(mensagem); });
    m_leitor->VerificarPerifericos(m_execucao);

    // The reader closes what it opened before the window hears of the end; the object goes after both.
    connect(this, &QThread::finished, this, [this] { guard(this, [this] { m_leitor->Encerrar(); }); });
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    aguardarNaSaida();
    QMutexLocker trava(&vivasMutex);
    vivas.insert(this);
}

void TThreadLeitura::aguardarNaSaida()
{
    // A host that quits while a station still finishes its box must not tear the process down under it.
    QCoreApplication *aplicacao = QCoreApplication::instance();
    const char *marca = "korva.station.aguardaLeituras";
    if (!aplicacao || aplicacao->property(marca).toBool())
        return;
    aplicacao->setProperty(marca, true);
    connect(aplicacao, &QCoreApplication::aboutToQuit, aplicacao, [] {
        if (!encerrarTodas(10000))
            qCWarning(lcLeitura) << "a reading thread did not end in time";
    });
}

TThreadLeitura::~TThreadLeitura()
{
    {
        QMutexLocker trava(&vivasMutex);
        vivas.remove(this);
    }
    if (isRunning()) {
        solicitarParada();
        if (!peripherals::aguardarThread(*this, QDeadlineTimer(esperaNoFim)))
            qCWarning(lcLeitura) << "a reading thread did not end in time";
    }
}

bool TThreadLeitura::encerrarTodas(int milissegundos)
{
    QList<TThreadLeitura *> threads;
    {
        QMutexLocker trava(&vivasMutex);
        threads = vivas.values();
    }
    const QDeadlineTimer prazo(milissegundos);
    bool todas = true;
    for (TThreadLeitura *thread : threads) {
        thread->solicitarParada();
        todas = peripherals::aguardarThread(*thread, prazo) && todas;
    }
    return todas;
}

void TThreadLeitura::solicitarParada()
{
    requestInterruption();
    m_parada.request_stop();
}

void TThreadLeitura::DesconectarThread()
{
    m_leitor->DesconectarThread();
}

void TThreadLeitura::Monitoragem(const QString &mensagem)
{
    emit monitoragem(mensagem, QDateTime::currentDateTime());
}

void TThreadLeitura::run()
{
    m_ciclo.iniciar();
    try {
        while (!paradaSolicitada())
            m_ciclo.executar(parada());
    } catch (const std::exception &erro) {
        m_ciclo.encerrarComErro(messageOf(erro));
    } catch (...) {
        m_ciclo.encerrarComErro(QStringLiteral("Erro desconhecido"));
    }
    // The peripherals are closed on the GUI thread once this returns (Encerrar); the statements of the run used
    // short-lived queries on this thread's own connection, which closes with the thread.
    Monitoragem(QStringLiteral("Finally do execute LiberaQuerys"));
    Monitoragem(QStringLiteral("Finally do execute Terminate"));
    solicitarParada();
}

void TThreadLeitura::aguardando()
{
    enfileirar(&TThreadLeitura::Aguardando);
}

void TThreadLeitura::processando()
{
    enfileirar(&TThreadLeitura::Sincronizar);
}

void TThreadLeitura::recarregarGrade()
{
    enfileirar(&TThreadLeitura::ExecutaBotaoAtualizar);
}

void TThreadLeitura::bancoIndisponivel(const QString &erro)
{
    SaidaCiclo::bancoIndisponivel(erro);
    const QString status = QStringLiteral("Banco de dados indisponível - reconectando...");
    QMetaObject::invokeMethod(
        this, [this, status] { emit statusAlterado(status); }, Qt::QueuedConnection);
}

bool TThreadLeitura::etiquetaErro(const DadosCaixa &caixa, int quantidade, const QString &numeroCaixa, double idioma)
{
    // The error layout of the box's own line once it is known, else of the run's line.
    const LinhaProducao &linha = caixa.leitura.linha ? *caixa.leitura.linha : m_execucao.linha;
    const DadosImpressaoErro dados { m_execucao.portaImpressora, linha.id_layout_pre_etq_erro.toDouble(),
        m_execucao.nomeEstacao };
    return m_contexto->ImpressaoErro && m_contexto->ImpressaoErro(dados, quantidade, numeroCaixa, idioma);
}

void TThreadLeitura::enfileirar(void (TThreadLeitura::*passo)())
{
    // This object lives on the GUI thread: the step runs there, after the events already queued.
    QMetaObject::invokeMethod(
        this, [this, passo] { guard(this, [this, passo] { (this->*passo)(); }); }, Qt::QueuedConnection);
}

void TThreadLeitura::Aguardando()
{
    m_leitor->Aguardando();
    emit statusAlterado(Fornecedor::textoAguardando(m_execucao.vEsteira));
}

void TThreadLeitura::Sincronizar()
{
    m_leitor->Sincronizar();
    emit statusAlterado(Fornecedor::textoProcessando(m_execucao.vEsteira));
}

void TThreadLeitura::ExecutaBotaoAtualizar()
{
    emit atualizarRegistros();
}

} // namespace korva::station
