#pragma once

#include "CicloCaixa.h"
#include "ContextoEstacao.h"
#include "ExecucaoEstacao.h"
#include "MedicaoLinha.h"
#include "SaidaCiclo.h"
#include "TestPlant.h"

#include <QString>
#include <QThread>

#include <memory>

// The benchmarks' station: the station's own box cycle (reader, checks, recording, label job) run on the calling
// thread one reading at a time, every box marked as korva-linha marks it. Runs on "Data_Base"; the calling thread
// uses its own connection to the plant.
namespace korva::bench {

// The box fixture's plant (test::plantaDeCaixas) with the box ids' sequence past the fixture's own box 500, for
// runs of more boxes than that; null when the engine's test server does not answer.
std::unique_ptr<test::TestPlant> plantaDeCarga(db::Engine engine);

// A production line of its own for a load: line `linha` of company 1 (serial, no error labels), with today's order
// for product "123" (0.5 to 1 kg a box, room for a million boxes) and the free pre-labels primeira .. primeira +
// quantas - 1. On a plant with the box fixture (test::prepararCaixas).
void linhaDeCarga(qint64 linha, qint64 primeira, int quantas);

// The read string of a 1 kg box of product 123 with that pre-label.
QString leituraDeCarga(qint64 preEtiqueta);

class EstacaoMedida
{
public:
    // The line's run as the window would start it, labels printed on `impressora` (empty: the line's own).
    EstacaoMedida(qint64 linha, bool etiquetas, const QString &impressora,
        std::shared_ptr<linha::RegistroCaixas> registro = std::make_shared<linha::RegistroCaixas>());
    ~EstacaoMedida();

    // One box through the whole cycle; its marks go to the register. An unexpected failure ends the box as the
    // reading thread ends its run (ERROR_9999 row) and is returned.
    QString ler(const QString &texto);

    std::shared_ptr<linha::RegistroCaixas> registro;
    std::shared_ptr<station::ContextoEstacao> contexto = std::make_shared<station::ContextoEstacao>();
    station::ExecucaoEstacao execucao;

private:
    class Leitor;
    class Saida;
    std::unique_ptr<Saida> m_saida;
    std::unique_ptr<linha::LeitorMedido> m_leitorMedido;
    // Owned by the measured reader.
    Leitor *m_leitor = nullptr;
    std::unique_ptr<linha::ProcessadorMedido> m_processador;
    std::unique_ptr<station::CicloCaixa> m_ciclo;
};

// The measuring network printer (linha::ImpressoraMedida) on a thread of its own, for a station that runs on the
// calling thread and waits for its labels there.
class ImpressoraEmThread
{
public:
    explicit ImpressoraEmThread(std::shared_ptr<linha::RegistroCaixas> registro);
    ~ImpressoraEmThread();
    QString porta() const { return m_porta; }

private:
    QThread m_thread;
    QObject *m_ancora;
    linha::ImpressoraMedida *m_impressora = nullptr;
    QString m_porta;
};

// The mean time of one statement's round trip on the calling thread's connection: a bound one-row select, as the
// box's statements are run, `vezes` times.
double idaAoBancoMs(int vezes = 300);

// The mean time of a transaction that writes one row and commits (the server's flush to disk), `vezes` times.
double commitMs(qint64 preEtiqueta, int vezes = 50);

// Resident memory of this process in megabytes.
double residenteMb();

// The figures of a run of boxes: latencies from the reading, boxes per second, statements per box.
void imprimirLinha(const char *nome, const linha::Resumo &resumo);

} // namespace korva::bench
