#pragma once

#include "CicloCaixa.h"
#include "ContextoEstacao.h"
#include "ExecucaoEstacao.h"
#include "FabricaLeitores.h"
#include "ProcessadorCaixa.h"
#include "SaidaCiclo.h"

#include <QDateTime>
#include <QThread>

#include <functional>
#include <memory>
#include <stop_token>

namespace korva::station {

// The station's worker. It owns only its life: built on the GUI thread for one run (the run's values, the
// supplier's reader with its peripherals opened), it repeats the box cycle until told to stop or broken by an
// unexpected error, and hands over to the window when it ends; it frees itself afterwards. It reaches the
// window only through its signals and the shared context.
class TThreadLeitura : public QThread, private SaidaCiclo
{
    Q_OBJECT
public:
    using FabricaLeitor = std::function<std::unique_ptr<LeitorCaixa>(ExecucaoEstacao &, ContextoEstacao &)>;
    using FabricaProcessador = std::function<std::unique_ptr<ProcessadorCaixa>()>;

    // GUI thread: prepares a run for the context's current line and opens the supplier's peripherals, which may
    // throw (the thread is then not created).
    explicit TThreadLeitura(std::shared_ptr<ContextoEstacao> contexto,
        const FabricaLeitor &fabricaLeitor = criarLeitorFornecedor,
        const FabricaProcessador &fabricaProcessador = criarProcessadorCaixa);
    // Waits, bounded, for a cycle still running.
    ~TThreadLeitura() override;

    const ExecucaoEstacao &execucao() const { return m_execucao; }
    ContextoEstacao &contexto() const { return *m_contexto; }
    LeitorCaixa &leitor() const { return *m_leitor; }
    const CicloCaixa &ciclo() const { return m_ciclo; }

    // The stop request, for the waits of the box reading.
    std::stop_token parada() const { return m_parada.get_token(); }
    bool paradaSolicitada() const { return m_parada.stop_requested(); }
    // Tells the thread to stop: it ends after its current step; every wait on the stop request returns at once.
    void solicitarParada();

    // GUI thread, before the start: clears the box of the cycle and the serial receive fields.
    void LimparDadosCaixa() { m_ciclo.LimparDadosCaixa(); }
    // GUI thread: closes the supplier's peripherals (the window's stop).
    void DesconectarThread();
    // Any thread: a line of the window's diagnostic log, stamped now.
    void Monitoragem(const QString &mensagem);

    // Tells every reading thread still running to stop and waits for them up to the given time; true when all
    // have ended. For the module's exit.
    static bool encerrarTodas(int milissegundos);

signals:
    // The status the window shows (its status field), on the GUI thread.
    void statusAlterado(const QString &status);
    // The window's grid is to be reloaded.
    void atualizarRegistros();
    void monitoragem(const QString &mensagem, const QDateTime &quando);

protected:
    // The cycle, until told to stop or broken by an unexpected exception.
    void run() override;

private:
    static void aguardarNaSaida();

    // What the cycle asks of the window, carried to the GUI thread.
    void aguardando() override;
    void processando() override;
    void recarregarGrade() override;
    void log(const QString &mensagem) override { Monitoragem(mensagem); }
    void bancoIndisponivel(const QString &erro) override;
    bool etiquetaErro(const DadosCaixa &caixa, int quantidade, const QString &numeroCaixa, double idioma) override;

    // Run on the GUI thread, queued by the cycle.
    void Aguardando();
    void Sincronizar();
    void ExecutaBotaoAtualizar();
    void enfileirar(void (TThreadLeitura::*passo)());

    std::shared_ptr<ContextoEstacao> m_contexto;
    ExecucaoEstacao m_execucao;
    std::unique_ptr<LeitorCaixa> m_leitor;
    std::unique_ptr<ProcessadorCaixa> m_processador;
    CicloCaixa m_ciclo;
    std::stop_source m_parada;
};

} // namespace korva::station
