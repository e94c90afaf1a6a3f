#pragma once

#include "LeitorCaixa.h"
#include "ProcessadorCaixa.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QTcpServer;

// What a line under load is measured with: the road of every box through the station as seen from outside its
// steps (the reader and the box step are wrapped, the label printer is a listener of ours), and the figures of a
// series of times. The runner korva-linha and the benchmarks share it.
namespace korva::linha {

using Relogio = std::chrono::steady_clock;

double milissegundos(Relogio::duration duracao);

// p50, p99 and the largest of a series of times in milliseconds (nearest rank), with its size and mean.
struct Resumo
{
    qsizetype vezes = 0;
    double p50 = 0;
    double p99 = 0;
    double maximo = 0;
    double media = 0;
};
Resumo resumir(QList<double> valores);

// One box's road: the reading handed to the cycle, its rows committed, its label's bytes at the printer, the
// conveyor's answer given (recorded or refused, with the error's code and text).
struct MarcasCaixa
{
    Relogio::time_point lida;
    std::optional<Relogio::time_point> gravada;
    std::optional<Relogio::time_point> etiqueta;
    std::optional<Relogio::time_point> resposta;
    int codigoErro = 0;
    QString erro;
};

// The boxes of one run. The reading thread takes one box at a time: a mark always belongs to the box being
// processed. Thread-safe.
class RegistroCaixas
{
public:
    void lida();
    void gravada();
    void etiquetaImpressa(Relogio::time_point quando);
    void respondida(int codigoErro, const QString &erro);

    QList<MarcasCaixa> concluidas() const;
    // The concluded boxes, handed over and forgotten here: a long run keeps only what it has not yet summed up.
    QList<MarcasCaixa> retirarConcluidas();
    qsizetype quantasConcluidas() const;
    // Labels that came while no box was waiting for one (an error label of a reading with no box, a late job).
    int etiquetasAvulsas() const;

    // Called on the reading thread as each box is answered.
    std::function<void(const MarcasCaixa &)> aoConcluir;
    // Called on the reading thread as the station starts waiting for its next reading. Set before the run.
    std::function<void()> aoEsperar;

private:
    mutable QMutex m_mutex;
    std::optional<MarcasCaixa> m_atual;
    QList<MarcasCaixa> m_concluidas;
    int m_avulsas = 0;
};

// The latency series of the concluded boxes: from the reading to each later mark, boxes that reached it only.
struct Latencias
{
    Resumo gravacao;
    Resumo etiqueta;
    Resumo resposta;
};
Latencias latencias(const QList<MarcasCaixa> &caixas);
// Refused boxes by error ("ERROR_0005" and its text up to the colon).
QMap<QString, int> recusasPorCodigo(const QList<MarcasCaixa> &caixas);

// The supplier's reader with every box marked: the reading, and the answer it gives.
class LeitorMedido : public station::LeitorCaixa
{
public:
    // respostaAoAguardar: the conveyor hears the answer when the station says it is available again (an Asuan
    // PLC, whose handshake ends with that write), not when the reader is told the box's outcome.
    LeitorMedido(std::unique_ptr<station::LeitorCaixa> interno, std::shared_ptr<RegistroCaixas> registro,
        bool respostaAoAguardar = false);

    void VerificarPerifericos(station::ExecucaoEstacao &execucao) override;
    QString LeituraEsteira(std::stop_token parada, const QString &anterior, station::DadosCaixa &caixa,
        station::SaidaCiclo &saida) override;
    void Aguardando() override;
    void Sincronizar() override;
    void ParadaEstacao() override;
    void DesconectarThread() override;
    void RespostaGravada(const station::DadosCaixa &caixa) override;
    void RespostaRecusa(const station::DadosCaixa &caixa, const station::ErroCaixa &erro) override;
    void RespostaErroGeral(const station::DadosCaixa &caixa, const QString &texto) override;
    void Encerrar() override;

private:
    void responder(int codigoErro, const QString &erro);

    std::unique_ptr<station::LeitorCaixa> m_interno;
    std::shared_ptr<RegistroCaixas> m_registro;
    const bool m_respostaAoAguardar;
    // The outcome told on the reading thread whose answer the GUI thread's next Aguardando gives.
    QMutex m_mutexPendente;
    std::optional<std::pair<int, QString>> m_pendente;
};

// The station's box step with the commit marked when no label job marks it (a run without labels).
class ProcessadorMedido : public station::ProcessadorCaixa
{
public:
    ProcessadorMedido(std::unique_ptr<station::ProcessadorCaixa> interno, std::shared_ptr<RegistroCaixas> registro);
    bool VerificarEGravar(
        const station::ExecucaoEstacao &execucao, station::DadosCaixa &caixa, station::SaidaCiclo &saida) override;

private:
    std::unique_ptr<station::ProcessadorCaixa> m_interno;
    std::shared_ptr<RegistroCaixas> m_registro;
};

// The station's diagnostic line that opens a recorded box's label job, right after its commit.
bool inicioEtiqueta(const QString &monitoragem);

// A network label printer on loopback (raw port) that marks each job as its last bytes arrive and keeps nothing.
// Lives on the thread that runs its event loop.
class ImpressoraMedida : public QObject
{
    Q_OBJECT
public:
    explicit ImpressoraMedida(std::shared_ptr<RegistroCaixas> registro, QObject *parent = nullptr);
    // "127.0.0.1:<port>", empty when it could not listen.
    QString porta() const;
    // Gone for a while, as a printer switched off: nothing listens on its port, then it takes jobs again.
    void ausentar(int milissegundos);
    qint64 bytesRecebidos() const { return m_bytes; }
    int trabalhos() const { return m_trabalhos; }

private:
    std::shared_ptr<RegistroCaixas> m_registro;
    QTcpServer *m_servidor;
    qint64 m_bytes = 0;
    int m_trabalhos = 0;
};

} // namespace korva::linha
