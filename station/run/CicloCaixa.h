#pragma once

#include "DadosCaixa.h"

#include <QRandomGenerator>
#include <QString>

#include <stop_token>

namespace korva::station {

struct ContextoEstacao;
struct ExecucaoEstacao;
class LeitorCaixa;
class ProcessadorCaixa;
class SaidaCiclo;

// The box cycle of one run, on the reading thread: clear the box, wait for its reading, take it through the
// processing steps, then answer for it (recorded) or record its refusal. It holds what lives from one box to
// the next (the previous reading, the pseudo-random source) and nothing else.
class CicloCaixa
{
public:
    CicloCaixa(const ExecucaoEstacao &execucao, ContextoEstacao &contexto, LeitorCaixa &leitor,
        ProcessadorCaixa &processador, SaidaCiclo &saida);

    // Start of the run: the waiting state, no previous reading, the pseudo-random source seeded from the clock.
    void iniciar();
    // One box, from its reading to its outcome.
    void executar(std::stop_token parada);
    // The run ends because of an unexpected failure: answer, error row, grid reload. Never throws.
    void encerrarComErro(const QString &mensagem);

    // Clears the box and the serial receive fields.
    void LimparDadosCaixa();

    const DadosCaixa &caixa() const { return m_caixa; }
    const QString &FStringAnterior() const { return m_FStringAnterior; }
    QRandomGenerator &aleatorio() { return m_aleatorio; }

private:
    bool processar(std::stop_token parada);
    void caixaGravada();

    const ExecucaoEstacao &m_execucao;
    ContextoEstacao &m_contexto;
    LeitorCaixa &m_leitor;
    ProcessadorCaixa &m_processador;
    SaidaCiclo &m_saida;
    DadosCaixa m_caixa;
    QString m_FStringAnterior;
    QRandomGenerator m_aleatorio;
};

} // namespace korva::station
