#pragma once

#include "LeitorCaixa.h"
#include "ProcessadorCaixa.h"
#include "TThreadLeitura.h"

#include <QDateTime>
#include <QMutex>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace korva::test {

// Lines of the station fixture: what the test user may run, and what it may not.
namespace Linhas {
constexpr qint64 Serial = 10; // no conveyor supplier, error labels on
constexpr qint64 Torfresma = 11; // error labels off
constexpr qint64 Asuan = 12;
constexpr qint64 Inativa = 13;
constexpr qint64 SemEsteira = 14;
constexpr qint64 OutraEmpresa = 15;
constexpr qint64 SemUsuario = 16;
} // namespace Linhas

// Companies, lines (the table above), a product, a pre-label with its box, and four automatic-production rows of
// today: the recorded box and an ERROR_0005 on the serial line, an ERROR_0001 without pre-label on the serial line,
// and an ERROR_9999 on the Torfresma line. Runs on "Data_Base".
void prepararEstacao();

// Unexpected errors and device warnings, recorded while it lives in place of the windows that would show them:
// a logic test checks in its cleanup that none came.
class ErrosInesperados
{
public:
    ErrosInesperados();
    ~ErrosInesperados();
    // What came since the last call, emptying the record.
    QStringList tomar();

private:
    QMutex m_mutex;
    QStringList m_mensagens;
};

// Runs one statement on "Data_Base" with its named values.
void executar(const QString &sql, const QVariantMap &valores = {});

// Rows of korva_pcp.producao_automatica, newest last, as column -> value.
QList<QVariantMap> linhasProducaoAutomatica();

// What a scripted reader is told to do next: return a reading (possibly empty), leave an error, or throw.
struct Passo
{
    QString leitura;
    station::ErroCaixa erro;
    QString excecao;
};

// The script both the test and the thread's reader and box step hold: the test adds steps and reads what the
// station did with them.
class Roteiro
{
public:
    void adicionar(const Passo &passo);
    // Reader side: the next step, waiting for one until the stop request (then nothing).
    std::optional<Passo> proximo(std::stop_token parada);
    // The reader is waiting for a step the test has not given yet.
    bool aguardandoPasso() const { return m_aguardando; }

    // The box step; unset, it records the box (back to waiting and a grid reload). Set, it may refuse the box
    // and records nothing itself.
    std::function<void(station::DadosCaixa &)> processar;
    // The station's own box step instead.
    bool passoDaEstacao = false;

    std::atomic<int> aguardando { 0 };
    std::atomic<int> sincronizar { 0 };
    std::atomic<int> desconectar { 0 };
    std::atomic<int> encerrar { 0 };
    std::atomic<int> processadas { 0 };

    void registrarResposta(const QString &resposta);
    QStringList respostas() const;

private:
    std::mutex m_mutex;
    std::condition_variable_any m_condicao;
    std::deque<Passo> m_passos;
    std::atomic<bool> m_aguardando { false };
    mutable QMutex m_mutexRespostas;
    QStringList m_respostas;
};

// A reader that plays the script; conveyor answers are kept as "recusa:<text>" and "geral:<text>".
class LeitorRoteiro : public station::LeitorCaixa
{
public:
    explicit LeitorRoteiro(std::shared_ptr<Roteiro> roteiro)
        : m_roteiro(std::move(roteiro))
    { }

    QString LeituraEsteira(
        std::stop_token parada, const QString &, station::DadosCaixa &caixa, station::SaidaCiclo &) override;
    void Aguardando() override { ++m_roteiro->aguardando; }
    void Sincronizar() override { ++m_roteiro->sincronizar; }
    void DesconectarThread() override { ++m_roteiro->desconectar; }
    void RespostaRecusa(const station::DadosCaixa &, const station::ErroCaixa &erro) override;
    void RespostaErroGeral(const station::DadosCaixa &, const QString &texto) override;
    void Encerrar() override { ++m_roteiro->encerrar; }

private:
    std::shared_ptr<Roteiro> m_roteiro;
};

class ProcessadorRoteiro : public station::ProcessadorCaixa
{
public:
    explicit ProcessadorRoteiro(std::shared_ptr<Roteiro> roteiro)
        : m_roteiro(std::move(roteiro))
    { }
    bool VerificarEGravar(
        const station::ExecucaoEstacao &execucao, station::DadosCaixa &caixa, station::SaidaCiclo &saida) override;

private:
    std::shared_ptr<Roteiro> m_roteiro;
};

station::TThreadLeitura::FabricaLeitor fabricaLeitor(const std::shared_ptr<Roteiro> &roteiro);
station::TThreadLeitura::FabricaProcessador fabricaProcessador(const std::shared_ptr<Roteiro> &roteiro);

} // namespace korva::test
