#pragma once

#include <QString>

#include <memory>

namespace korva::station {

class TThreadLeitura;

// Where the reading thread gets its boxes from: a conveyor supplier's automation, or the station's own bar-code
// reader and scale. One reader per supplier; the thread owns it for its whole run. Each call says on which
// thread it runs: peripherals live on the GUI thread, the reading thread only waits on the receive fields.
class LeitorCaixa
{
public:
    virtual ~LeitorCaixa() = default;

    // GUI thread, while the reading thread is being created: opens the supplier's connection or the station's
    // reader and scale, and may settle the thread's supplier (line "TODAS"). An exception leaves the thread
    // unstarted and reaches the window.
    virtual void VerificarPerifericos(TThreadLeitura &thread);

    // Reading thread: waits for the next box and returns its read string, or an empty text when there is nothing
    // to process (the box's error may then be set). Returns promptly once the thread is told to stop.
    virtual QString LeituraEsteira(TThreadLeitura &thread) = 0;

    // GUI thread: the supplier's side of the waiting and processing states.
    virtual void Aguardando(TThreadLeitura &thread);
    virtual void Sincronizar(TThreadLeitura &thread);

    // GUI thread: the window's stop, always (ParadaEstacao) and, when the thread had not been told to stop yet,
    // before telling it (DesconectarThread).
    virtual void ParadaEstacao(TThreadLeitura &thread);
    virtual void DesconectarThread(TThreadLeitura &thread);

    // Reading thread: the conveyor's answer to a refused box and to a cycle broken by an unexpected error.
    virtual void RespostaRecusa(TThreadLeitura &thread, const QString &erro);
    virtual void RespostaErroGeral(TThreadLeitura &thread, const QString &texto);

    // GUI thread, once the thread's cycle has ended for whatever reason: closes what the reader opened.
    virtual void Encerrar(TThreadLeitura &thread);
};

// A station whose supplier has no reader here: it runs, waits, and ends when told to stop, reading nothing.
class LeitorSemDispositivo : public LeitorCaixa
{
public:
    QString LeituraEsteira(TThreadLeitura &thread) override;
};

// The reader for the thread's supplier.
std::unique_ptr<LeitorCaixa> criarLeitorFornecedor(TThreadLeitura &thread);

} // namespace korva::station
