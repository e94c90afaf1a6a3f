#include "TThreadLeitura.h"

#include "CatalogoErros.h"
#include "Error.h"
#include "ExceptionGuard.h"
#include "Fornecedor.h"
#include "ProducaoAutomatica.h"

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

} // namespace

TThreadLeitura::TThreadLeitura(std::shared_ptr<ContextoEstacao> contexto, const FabricaLeitor &fabricaLeitor,
    const FabricaProcessador &fabricaProcessador)
    : m_contexto(std::move(contexto))
{
    const QSqlRecord linha = m_contexto->linhaAtual.ler();
    vEsteira = linha.value(QStringLiteral("fornecedor_esteira_automat")).toString();
    vImprimiEtiquetaErro = linha.value(QStringLiteral("imprime_etiqueta_erro")).toInt();
    m_leitor = fabricaLeitor(*this);
    m_processador = fabricaProcessador(*this);
    m_leitor->VerificarPerifericos(*this);

    // The reader closes what it opened before the window hears of the end; the object goes after both.
    connect(this, &QThread::finished, this, [this] { guard(this, [this] { m_leitor->Encerrar(*this); }); });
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
        wait();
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
        todas = thread->wait(prazo) && todas;
    }
    return todas;
}

void TThreadLeitura::solicitarParada()
{
    requestInterruption();
    m_parada.request_stop();
}

void TThreadLeitura::LimparDadosCaixa()
{
    caixa = DadosCaixa {};
    m_contexto->vRetornoComPortLeitor.limpar();
    m_contexto->vRetornoComPortBalanca.limpar();
}

void TThreadLeitura::DesconectarThread()
{
    pesagemAtiva = false;
    m_leitor->DesconectarThread(*this);
}

void TThreadLeitura::Monitoragem(const QString &mensagem)
{
    emit monitoragem(mensagem, QDateTime::currentDateTime());
}

void TThreadLeitura::caixaConcluida()
{
    enfileirar(&TThreadLeitura::Aguardando);
    enfileirar(&TThreadLeitura::ExecutaBotaoAtualizar);
}

void TThreadLeitura::enfileirarSincronizar()
{
    enfileirar(&TThreadLeitura::Sincronizar);
}

void TThreadLeitura::run()
{
    enfileirar(&TThreadLeitura::Aguardando);
    FStringAnterior.clear();
    aleatorio.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
    try {
        while (!paradaSolicitada())
            cicloCaixa();
    } catch (const std::exception &erro) {
        RegistrarErroGeral(messageOf(erro));
    } catch (...) {
        RegistrarErroGeral(QStringLiteral("Erro desconhecido"));
    }
    pesagemAtiva = false;
    // The peripherals are closed on the GUI thread once this returns (Encerrar); the statements of the run used
    // short-lived queries on this thread's own connection, which closes with the thread.
    Monitoragem(QStringLiteral("Finally do execute LiberaQuerys"));
    Monitoragem(QStringLiteral("Finally do execute Terminate"));
    solicitarParada();
}

void TThreadLeitura::cicloCaixa()
{
    LimparDadosCaixa();
    caixa.FRetorno = m_leitor->LeituraEsteira(*this);
    if (!caixa.FRetorno.isEmpty()) {
        Monitoragem(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + caixa.FRetorno);
        enfileirar(&TThreadLeitura::Sincronizar);
        if (Fornecedor::guardaLeituraAnterior(vEsteira))
            FStringAnterior = caixa.FRetorno;
        m_processador->VerificarEGravar(*this);
    }
    if (!caixa.vERRO.isEmpty())
        RegistrarRecusa();
}

qint64 TThreadLeitura::linhaJanela() const
{
    return m_contexto->linhaAtual.ler().value(QStringLiteral("id_linha_producao")).toLongLong();
}

void TThreadLeitura::RegistrarRecusa()
{
    if (Fornecedor::guardaLeituraAnterior(vEsteira))
        FStringAnterior = caixa.FRetorno;
    const qint64 id = ProximoIdProducaoAutomatica();
    GravarProducaoAutomatica(id, linhaDeRecusa(caixa, linhaJanela()));
    // The row is written whatever becomes of the label; a failed label is not the box's outcome.
    if (vImprimiEtiquetaErro == 1 && m_contexto->ImpressaoErro)
        m_contexto->ImpressaoErro(1, QString::number(id), idioma_padrao);
    m_leitor->RespostaRecusa(*this, caixa.vERRO);
    caixaConcluida();
}

void TThreadLeitura::RegistrarErroGeral(const QString &mensagem)
{
    Monitoragem(mensagem);
    caixa.vERRO = Erros::ERROR_9999;
    // Nothing may escape from here: the run is already ending, and the row must still be attempted.
    try {
        m_leitor->RespostaErroGeral(*this, caixa.vERRO + QLatin1Char('-') + mensagem);
    } catch (const std::exception &erro) {
        Monitoragem(messageOf(erro));
    }
    m_contexto->vErroThread = true;
    try {
        GravarProducaoAutomatica(ProximoIdProducaoAutomatica(), linhaDeErroGeral(caixa, mensagem, linhaJanela()));
    } catch (const std::exception &erro) {
        qCWarning(lcLeitura).noquote() << "error row not recorded:" << messageOf(erro);
        Monitoragem(messageOf(erro));
    }
    enfileirar(&TThreadLeitura::ExecutaBotaoAtualizar);
}

void TThreadLeitura::enfileirar(void (TThreadLeitura::*passo)())
{
    // This object lives on the GUI thread: the step runs there, after the events already queued.
    QMetaObject::invokeMethod(
        this, [this, passo] { guard(this, [this, passo] { (this->*passo)(); }); }, Qt::QueuedConnection);
}

void TThreadLeitura::Aguardando()
{
    m_leitor->Aguardando(*this);
    emit statusAlterado(Fornecedor::textoAguardando(vEsteira));
}

void TThreadLeitura::Sincronizar()
{
    m_leitor->Sincronizar(*this);
    emit statusAlterado(Fornecedor::textoProcessando(vEsteira));
}

void TThreadLeitura::ExecutaBotaoAtualizar()
{
    emit atualizarRegistros();
}

} // namespace korva::station
