#pragma once

#include "CaixaTeste.h"

#include "DispositivosDeTeste.h"
#include "EstacaoTeste.h"
#include "TestPlant.h"

#include <QMutex>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

// The TCP conveyors' tests: a plant with a line per conveyor supplier, a reading thread with the supplier's own
// reader and a box step that records what it is handed, and the conveyor simulators of tools/sim.
namespace korva::test {

// Lines added to the station fixture (prepararEstacao), all of company 1 and run by the test user.
namespace LinhasEsteira {
constexpr qint64 Aplipack = 20;
constexpr qint64 WR = 21;
} // namespace LinhasEsteira

// Pre-labels the Aplipack conveyor reads by their alphanumeric id: 57 on the Aplipack line, 58 on the inactive line.
inline const QString AlfaBoa = QStringLiteral("ALF0057");
inline const QString AlfaLinhaInativa = QStringLiteral("ALF0058");

// The station fixture with the conveyor lines: Aplipack connecting to 127.0.0.1:portaAplipack, Torfresma and WR
// Automação listening on their ports.
void prepararEsteiras(quint16 portaAplipack, quint16 portaTorfresma, quint16 portaWR);

// The line's conveyor port (port_automatizacao).
void definirPorta(qint64 linha, int porta);

// A free TCP port on loopback, for a station's server that a simulator is to find.
quint16 portaLivre();

// The plant of a conveyors' test file: one per engine with the conveyor lines, kept from test to test; a test
// that changes it beyond repair, or runs on the demo plant, drops it.
class PlantaEsteiras
{
public:
    // The plant of the engine with prepararEsteiras(portas), made when the one at hand is another.
    bool usar(int engine, quint16 portaAplipack, quint16 portaTorfresma, quint16 portaWR);
    // A demo plant of the engine, for one test (the next usar() makes the fixture's again).
    bool demo(int engine);
    void descartar() { m_plant.reset(); }

private:
    std::unique_ptr<TestPlant> m_plant;
    bool m_demo = false;
};

// What the box step was handed: the read string and the box's error at that moment.
struct CaixaProcessada
{
    QString leitura;
    QString erro;
};

// The box step of the tests: records every box; a box that comes with an error is refused as it is, any other is
// recorded (the conveyor gets its "recorded" answer) unless the test refuses it or makes the step throw.
class ProcessadorEsteira : public station::ProcessadorCaixa
{
public:
    struct Estado
    {
        QMutex mutex;
        QList<CaixaProcessada> caixas;
        // Set: the step throws this message (a broken cycle).
        QString excecao;
        // Runs first, on the reading thread (a test holds the step there).
        std::function<void()> antes;
    };

    explicit ProcessadorEsteira(std::shared_ptr<Estado> estado)
        : m_estado(std::move(estado))
    { }
    bool VerificarEGravar(
        const station::ExecucaoEstacao &execucao, station::DadosCaixa &caixa, station::SaidaCiclo &saida) override;

private:
    std::shared_ptr<Estado> m_estado;
};

// One run of the station on a conveyor line, as the window drives it: the thread created (the reader opens its
// link), started, and stopped as "Parar" does.
struct ExecucaoEsteira
{
    explicit ExecucaoEsteira(
        std::shared_ptr<station::ContextoEstacao> contexto = std::make_shared<station::ContextoEstacao>());
    ~ExecucaoEsteira();

    // The line of the user's list with that description; false when it is not there.
    bool escolherLinha(const QString &descricao);
    // Creates the thread (may throw what the reader's set-up throws) and starts it.
    void criar();
    bool iniciar(const QString &descricao);
    // "Parar": the reader disconnects, the thread is told to stop; true once it has ended.
    bool parar();

    QList<CaixaProcessada> caixas() const;
    // Waits until the box step has been handed that many boxes.
    bool aguardarCaixas(qsizetype quantas) const;
    QStringList log() const;

    std::shared_ptr<station::ContextoEstacao> contexto;
    // The station's own box step (checks, recording, label) in place of the recording one; it records nothing in
    // estado.
    bool passoDaEstacao = false;
    std::shared_ptr<ProcessadorEsteira::Estado> estado = std::make_shared<ProcessadorEsteira::Estado>();
    QPointer<station::TThreadLeitura> thread;
    QStringList status;

private:
    mutable QMutex m_mutex;
    QStringList m_log;
};

// The production rows written after the fixture's four.
QList<QVariantMap> linhasNovas();
// The newest production row's message, empty when there is none past the fixture's.
QString ultimaMensagem();

// The answers a conveyor simulator printed, by connection: "<connection> <text>", the text as its bytes (Latin-1).
QStringList respostas(Simulador &simulador);

} // namespace korva::test
