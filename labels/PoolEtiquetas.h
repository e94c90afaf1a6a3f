#pragma once

#include <QList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QThread;

namespace korva::labels {

class ConclusaoEtiqueta;

// A few long-lived workers that run label jobs one after the other. Each worker is a thread of its own, so each has
// its own database connection for the module's aliases (opened at its first statement, closed when it ends) instead
// of a new thread and connection per box.
class PoolEtiquetas
{
public:
    explicit PoolEtiquetas(int trabalhadores = 2);
    ~PoolEtiquetas();
    PoolEtiquetas(const PoolEtiquetas &) = delete;
    PoolEtiquetas &operator=(const PoolEtiquetas &) = delete;

    // The module's pool, drained when the module unloads.
    static PoolEtiquetas &padrao();

    // Queues a job. Throws korva::Error when the pool has been closed.
    void executar(std::shared_ptr<ConclusaoEtiqueta> conclusao, std::function<void()> tarefa);

    // Takes no more jobs, asks the queued and running ones to stop between labels and waits for them and the
    // workers up to milissegundos; true when everything ended. A pool closed this way opens again with reabrir().
    bool encerrar(int milissegundos);
    void reabrir();

private:
    struct Tarefa
    {
        std::shared_ptr<ConclusaoEtiqueta> conclusao;
        std::function<void()> executar;
    };
    void trabalhar();

    std::mutex m_mutex;
    std::condition_variable m_condicao;
    std::deque<Tarefa> m_fila;
    QList<std::weak_ptr<ConclusaoEtiqueta>> m_emExecucao;
    QList<QThread *> m_trabalhadores;
    int m_quantidade;
    bool m_fechado = false;
    bool m_parar = false;
};

} // namespace korva::labels
