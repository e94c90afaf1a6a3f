#include "PoolEtiquetas.h"

#include "ConclusaoEtiqueta.h"
#include "Error.h"
#include "Espera.h"
#include "MensagemEtiqueta.h"

#include <QDeadlineTimer>
#include <QThread>

namespace korva::labels {

PoolEtiquetas::PoolEtiquetas(int trabalhadores)
    : m_quantidade(qMax(1, trabalhadores))
{ }

PoolEtiquetas::~PoolEtiquetas()
{
    if (!encerrar(10000))
        qCWarning(lcLabels) << "a label job did not end in time; its worker is left running";
}

PoolEtiquetas &PoolEtiquetas::padrao()
{
    static PoolEtiquetas pool;
    return pool;
}

void PoolEtiquetas::executar(std::shared_ptr<ConclusaoEtiqueta> conclusao, std::function<void()> tarefa)
{
    std::lock_guard trava(m_mutex);
    if (m_fechado)
        throw Error(QStringLiteral("A impressão de etiquetas está encerrada."));
    // Workers start with the first job, so that a pool made before the application exists creates no thread.
    while (m_trabalhadores.size() < m_quantidade) {
        QThread *trabalhador = QThread::create([this] { trabalhar(); });
        trabalhador->setObjectName(QStringLiteral("etiquetas-%1").arg(m_trabalhadores.size() + 1));
        m_trabalhadores.append(trabalhador);
        trabalhador->start();
    }
    m_fila.push_back({ std::move(conclusao), std::move(tarefa) });
    m_condicao.notify_one();
}

void PoolEtiquetas::trabalhar()
{
    for (;;) {
        Tarefa tarefa;
        {
            std::unique_lock trava(m_mutex);
            m_condicao.wait(trava, [this] { return m_parar || !m_fila.empty(); });
            if (m_fila.empty())
                return;
            tarefa = std::move(m_fila.front());
            m_fila.pop_front();
            m_emExecucao.append(tarefa.conclusao);
        }
        // A job reports its own failures and always marks its completion; nothing may end the worker.
        try {
            tarefa.executar();
        } catch (const std::exception &e) {
            qCWarning(lcLabels) << "label job failed:" << e.what();
        } catch (...) {
            qCWarning(lcLabels) << "label job failed";
        }
        if (!tarefa.conclusao->processoTerminado())
            tarefa.conclusao->concluir({ false, false, QStringLiteral("Erro desconhecido") });
        std::lock_guard trava(m_mutex);
        m_emExecucao.removeIf(
            [&](const std::weak_ptr<ConclusaoEtiqueta> &c) { return c.expired() || c.lock() == tarefa.conclusao; });
    }
}

bool PoolEtiquetas::encerrar(int milissegundos)
{
    QList<QThread *> trabalhadores;
    {
        std::lock_guard trava(m_mutex);
        m_fechado = true;
        m_parar = true;
        for (const Tarefa &tarefa : m_fila)
            tarefa.conclusao->solicitarTermino();
        for (const auto &conclusao : std::as_const(m_emExecucao)) {
            if (auto viva = conclusao.lock())
                viva->solicitarTermino();
        }
        trabalhadores = m_trabalhadores;
        m_condicao.notify_all();
    }
    const QDeadlineTimer prazo(milissegundos);
    bool todos = true;
    for (QThread *trabalhador : std::as_const(trabalhadores))
        todos = peripherals::aguardarThread(*trabalhador, prazo) && todos;
    std::lock_guard trava(m_mutex);
    // A worker still inside a job (an operator's message left open) is left to finish by itself.
    for (QThread *trabalhador : std::as_const(trabalhadores)) {
        if (trabalhador->isFinished()) {
            m_trabalhadores.removeOne(trabalhador);
            delete trabalhador;
        }
    }
    return todos;
}

void PoolEtiquetas::reabrir()
{
    std::lock_guard trava(m_mutex);
    if (!m_trabalhadores.isEmpty())
        return;
    m_fechado = false;
    m_parar = false;
}

} // namespace korva::labels
