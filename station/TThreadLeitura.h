#pragma once

#include "ContextoEstacao.h"
#include "DadosCaixa.h"
#include "LeitorCaixa.h"
#include "ProcessadorCaixa.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <functional>
#include <memory>
#include <stop_token>

namespace korva::station {

// The station's worker: repeats the box cycle (wait for a reading, check and record the box, report back) until
// it is told to stop or an unexpected error breaks the cycle. It reaches the window only through its signals and
// the shared context; it frees itself once its cycle has ended.
class TThreadLeitura : public QThread
{
    Q_OBJECT
public:
    using FabricaLeitor = std::function<std::unique_ptr<LeitorCaixa>(TThreadLeitura &)>;
    using FabricaProcessador = std::function<std::unique_ptr<ProcessadorCaixa>(TThreadLeitura &)>;

    // GUI thread: prepares a run for the context's current line and opens the supplier's peripherals, which may
    // throw (the thread is then not created).
    explicit TThreadLeitura(std::shared_ptr<ContextoEstacao> contexto,
        const FabricaLeitor &fabricaLeitor = criarLeitorFornecedor,
        const FabricaProcessador &fabricaProcessador = criarProcessadorCaixa);
    ~TThreadLeitura() override;

    // Conveyor supplier of the run ("Aplipack", "Asuan", "Torfresma", "WR Automação", or a serial station).
    QString vEsteira;
    // 1 when a refused box gets an error label.
    int vImprimiEtiquetaErro = 0;
    // Read string of the previous cycle, for suppliers that may repeat one.
    QString FStringAnterior;
    QVariant utiliza_rendimento;
    double idioma = 0;
    double idioma_padrao = 0;
    // A weighing window is open; cleared from the GUI thread when the station stops.
    std::atomic<bool> pesagemAtiva { false };
    // Last weight taken, in kilograms.
    double Peso_Gravar = 0;
    // The company's habilitado_ue parameter equals 1.
    bool vHabilitado_UE = false;
    // The box's line takes the production order from the pre-label (the line's pre_etiqueta_id_tabela_pcp).
    int vEtiquetaOP = 0;
    // The box of the current cycle.
    DadosCaixa caixa;
    // Seeded from the clock when the run starts (sample positions).
    QRandomGenerator aleatorio;

    ContextoEstacao &contexto() const { return *m_contexto; }
    LeitorCaixa &leitor() const { return *m_leitor; }

    // The stop request, for the waits of the box reading.
    std::stop_token parada() const { return m_parada.get_token(); }
    bool paradaSolicitada() const { return m_parada.stop_requested(); }
    // Tells the thread to stop: it ends after its current step; every wait on the stop request returns at once.
    void solicitarParada();

    // Clears the box of the cycle and the serial receive fields.
    void LimparDadosCaixa();
    // GUI thread: closes the supplier's peripherals (the window's stop).
    void DesconectarThread();
    // Any thread: a line of the window's diagnostic log, stamped now.
    void Monitoragem(const QString &mensagem);
    // Reading thread: a box recorded, back to waiting and the grid reloaded.
    void caixaConcluida();
    // Reading thread: the processing status, as when a reading arrives (a box being weighed).
    void enfileirarSincronizar();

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
    void cicloCaixa();
    void RegistrarRecusa();
    void RegistrarErroGeral(const QString &mensagem);
    qint64 linhaJanela() const;

    // Run on the GUI thread, queued by the cycle.
    void Aguardando();
    void Sincronizar();
    void ExecutaBotaoAtualizar();
    void enfileirar(void (TThreadLeitura::*passo)());

    std::shared_ptr<ContextoEstacao> m_contexto;
    std::unique_ptr<LeitorCaixa> m_leitor;
    std::unique_ptr<ProcessadorCaixa> m_processador;
    std::stop_source m_parada;
};

} // namespace korva::station
