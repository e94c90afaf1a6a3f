#pragma once

#include "CatalogoErros.h"

#include <QString>

#include <functional>
#include <memory>
#include <stop_token>

namespace korva::station {

struct ContextoEstacao;
struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// Where the reading thread gets its boxes from: a conveyor supplier's automation, or the station's own bar-code
// reader and scale. One reader per supplier; the thread owns it for its whole run. Each call says on which
// thread it runs: links live on the GUI thread, the reading thread only waits on what they received.
class LeitorCaixa
{
public:
    virtual ~LeitorCaixa() = default;

    // GUI thread, while the reading thread is being created: opens the supplier's connection or the station's
    // reader and scale; the run's values are final once it returns. An exception leaves the thread unstarted and
    // reaches the window.
    virtual void VerificarPerifericos(ExecucaoEstacao &execucao);

    // Reading thread: waits for the next box and returns its read string, or an empty text when there is nothing
    // to process (the box's error may then be set). anterior is the read string of the previous cycle, for the
    // suppliers that may repeat one. Returns promptly once the stop is requested.
    virtual QString LeituraEsteira(
        std::stop_token parada, const QString &anterior, DadosCaixa &caixa, SaidaCiclo &saida)
        = 0;

    // GUI thread: the supplier's side of the waiting and processing states.
    virtual void Aguardando();
    virtual void Sincronizar();

    // GUI thread: the window's stop, always (ParadaEstacao) and, when the thread had not been told to stop yet,
    // before telling it (DesconectarThread).
    virtual void ParadaEstacao();
    virtual void DesconectarThread();

    // Reading thread: the conveyor's answer to a recorded box, to a refused box and to a cycle broken by an
    // unexpected error.
    virtual void RespostaGravada(const DadosCaixa &caixa);
    virtual void RespostaRecusa(const DadosCaixa &caixa, const ErroCaixa &erro);
    virtual void RespostaErroGeral(const DadosCaixa &caixa, const QString &texto);

    // GUI thread, once the thread's cycle has ended for whatever reason: closes what the reader opened.
    virtual void Encerrar();

    // The window's diagnostic log, for the reader's own lines; set by the thread that owns it, callable anywhere.
    void definirMonitoragem(std::function<void(const QString &)> monitoragem)
    {
        m_monitoragem = std::move(monitoragem);
    }

protected:
    void monitorar(const QString &mensagem) const
    {
        if (m_monitoragem)
            m_monitoragem(mensagem);
    }

private:
    std::function<void(const QString &)> m_monitoragem;
};

// A station whose supplier has no reader here: it runs, waits, and ends when told to stop, reading nothing.
class LeitorSemDispositivo : public LeitorCaixa
{
public:
    QString LeituraEsteira(std::stop_token parada, const QString &, DadosCaixa &, SaidaCiclo &) override;
};

} // namespace korva::station
