#include "MedicaoLinha.h"

#include "DadosCaixa.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace korva::linha {

double milissegundos(Relogio::duration duracao)
{
    return std::chrono::duration<double, std::milli>(duracao).count();
}

Resumo resumir(QList<double> valores)
{
    Resumo resumo;
    resumo.vezes = valores.size();
    if (valores.isEmpty())
        return resumo;
    std::sort(valores.begin(), valores.end());
    const auto posto = [&](double fracao) {
        const qsizetype indice = qsizetype(std::ceil(fracao * double(valores.size()))) - 1;
        return valores.at(std::clamp<qsizetype>(indice, 0, valores.size() - 1));
    };
    resumo.p50 = posto(0.50);
    resumo.p99 = posto(0.99);
    resumo.maximo = valores.last();
    resumo.media = std::accumulate(valores.cbegin(), valores.cend(), 0.0) / double(valores.size());
    return resumo;
}

void RegistroCaixas::lida()
{
    QMutexLocker trava(&m_mutex);
    m_atual = MarcasCaixa { Relogio::now(), {}, {}, {}, 0, {} };
}

void RegistroCaixas::gravada()
{
    QMutexLocker trava(&m_mutex);
    if (m_atual && !m_atual->gravada)
        m_atual->gravada = Relogio::now();
}

void RegistroCaixas::etiquetaImpressa(Relogio::time_point quando)
{
    QMutexLocker trava(&m_mutex);
    if (m_atual && !m_atual->etiqueta)
        m_atual->etiqueta = quando;
    else
        ++m_avulsas;
}

void RegistroCaixas::respondida(int codigoErro, const QString &erro)
{
    MarcasCaixa caixa;
    {
        QMutexLocker trava(&m_mutex);
        if (!m_atual)
            return;
        caixa = *std::exchange(m_atual, std::nullopt);
        caixa.resposta = Relogio::now();
        caixa.codigoErro = codigoErro;
        caixa.erro = erro;
        m_concluidas.append(caixa);
    }
    if (aoConcluir)
        aoConcluir(caixa);
}

QList<MarcasCaixa> RegistroCaixas::concluidas() const
{
    QMutexLocker trava(&m_mutex);
    return m_concluidas;
}

QList<MarcasCaixa> RegistroCaixas::retirarConcluidas()
{
    QMutexLocker trava(&m_mutex);
    return std::exchange(m_concluidas, {});
}

qsizetype RegistroCaixas::quantasConcluidas() const
{
    QMutexLocker trava(&m_mutex);
    return m_concluidas.size();
}

int RegistroCaixas::etiquetasAvulsas() const
{
    QMutexLocker trava(&m_mutex);
    return m_avulsas;
}

Latencias latencias(const QList<MarcasCaixa> &caixas)
{
    QList<double> gravacao;
    QList<double> etiqueta;
    QList<double> resposta;
    for (const MarcasCaixa &caixa : caixas) {
        if (caixa.gravada)
            gravacao << milissegundos(*caixa.gravada - caixa.lida);
        if (caixa.etiqueta)
            etiqueta << milissegundos(*caixa.etiqueta - caixa.lida);
        if (caixa.resposta)
            resposta << milissegundos(*caixa.resposta - caixa.lida);
    }
    return { resumir(gravacao), resumir(etiqueta), resumir(resposta) };
}

QMap<QString, int> recusasPorCodigo(const QList<MarcasCaixa> &caixas)
{
    QMap<QString, int> recusas;
    for (const MarcasCaixa &caixa : caixas) {
        if (caixa.codigoErro == 0)
            continue;
        const qsizetype doisPontos = caixa.erro.indexOf(QLatin1Char(':'));
        ++recusas[doisPontos > 0 ? caixa.erro.left(doisPontos) : QStringLiteral("ERROR_%1").arg(caixa.codigoErro)];
    }
    return recusas;
}

LeitorMedido::LeitorMedido(
    std::unique_ptr<station::LeitorCaixa> interno, std::shared_ptr<RegistroCaixas> registro, bool respostaAoAguardar)
    : m_interno(std::move(interno))
    , m_registro(std::move(registro))
    , m_respostaAoAguardar(respostaAoAguardar)
{
    m_interno->definirMonitoragem([this](const QString &mensagem) { monitorar(mensagem); });
}

void LeitorMedido::VerificarPerifericos(station::ExecucaoEstacao &execucao)
{
    m_interno->VerificarPerifericos(execucao);
}

QString LeitorMedido::LeituraEsteira(
    std::stop_token parada, const QString &anterior, station::DadosCaixa &caixa, station::SaidaCiclo &saida)
{
    if (m_registro->aoEsperar)
        m_registro->aoEsperar();
    QString leitura = m_interno->LeituraEsteira(parada, anterior, caixa, saida);
    // A reading the reader refused has no text but is a box all the same: it gets its error row and answer.
    if (!leitura.isEmpty() || !caixa.vERRO.vazio())
        m_registro->lida();
    return leitura;
}

void LeitorMedido::Aguardando()
{
    m_interno->Aguardando();
    std::optional<std::pair<int, QString>> pendente;
    {
        QMutexLocker trava(&m_mutexPendente);
        pendente = std::exchange(m_pendente, std::nullopt);
    }
    if (pendente)
        m_registro->respondida(pendente->first, pendente->second);
}

void LeitorMedido::responder(int codigoErro, const QString &erro)
{
    if (!m_respostaAoAguardar) {
        m_registro->respondida(codigoErro, erro);
        return;
    }
    QMutexLocker trava(&m_mutexPendente);
    m_pendente = std::make_pair(codigoErro, erro);
}

void LeitorMedido::Sincronizar()
{
    m_interno->Sincronizar();
}

void LeitorMedido::ParadaEstacao()
{
    m_interno->ParadaEstacao();
}

void LeitorMedido::DesconectarThread()
{
    m_interno->DesconectarThread();
}

void LeitorMedido::RespostaGravada(const station::DadosCaixa &caixa)
{
    m_interno->RespostaGravada(caixa);
    responder(0, {});
}

void LeitorMedido::RespostaRecusa(const station::DadosCaixa &caixa, const station::ErroCaixa &erro)
{
    m_interno->RespostaRecusa(caixa, erro);
    responder(erro.codigo, erro.texto);
}

void LeitorMedido::RespostaErroGeral(const station::DadosCaixa &caixa, const QString &texto)
{
    // The run ends on it: no Aguardando follows.
    m_interno->RespostaErroGeral(caixa, texto);
    m_registro->respondida(9999, texto);
}

void LeitorMedido::Encerrar()
{
    m_interno->Encerrar();
}

ProcessadorMedido::ProcessadorMedido(
    std::unique_ptr<station::ProcessadorCaixa> interno, std::shared_ptr<RegistroCaixas> registro)
    : m_interno(std::move(interno))
    , m_registro(std::move(registro))
{ }

bool ProcessadorMedido::VerificarEGravar(
    const station::ExecucaoEstacao &execucao, station::DadosCaixa &caixa, station::SaidaCiclo &saida)
{
    const bool gravada = m_interno->VerificarEGravar(execucao, caixa, saida);
    if (gravada)
        m_registro->gravada();
    return gravada;
}

bool inicioEtiqueta(const QString &monitoragem)
{
    return monitoragem.startsWith(QLatin1String("Inicio TGeraEtiquetaTesteira.CriarEtq"));
}

ImpressoraMedida::ImpressoraMedida(std::shared_ptr<RegistroCaixas> registro, QObject *parent)
    : QObject(parent)
    , m_registro(std::move(registro))
    , m_servidor(new QTcpServer(this))
{
    connect(m_servidor, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_servidor->nextPendingConnection()) {
            auto ultimo = std::make_shared<std::optional<Relogio::time_point>>();
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, ultimo] {
                m_bytes += socket->readAll().size();
                *ultimo = Relogio::now();
            });
            // One job a connection: it is at the printer once the station has sent its last bytes and closed.
            connect(socket, &QTcpSocket::disconnected, this, [this, socket, ultimo] {
                m_bytes += socket->readAll().size();
                if (*ultimo) {
                    ++m_trabalhos;
                    m_registro->etiquetaImpressa(**ultimo);
                }
                socket->deleteLater();
            });
        }
    });
    m_servidor->listen(QHostAddress::LocalHost, 0);
}

void ImpressoraMedida::ausentar(int milissegundos)
{
    const quint16 porta = m_servidor->serverPort();
    m_servidor->close();
    QTimer::singleShot(milissegundos, this, [this, porta] { m_servidor->listen(QHostAddress::LocalHost, porta); });
}

QString ImpressoraMedida::porta() const
{
    return m_servidor->isListening() ? QStringLiteral("127.0.0.1:%1").arg(m_servidor->serverPort()) : QString();
}

} // namespace korva::linha
