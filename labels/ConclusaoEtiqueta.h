#pragma once

#include <QPointer>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>

class QEventLoop;

namespace korva::labels {

// The finished signal of one label job, shared by the job and its creator, so that it stays readable after the job
// has gone. The job marks it exactly once, whatever the outcome; the creator waits on it without polling and may ask
// the job to stop between labels.
class ConclusaoEtiqueta
{
public:
    struct Resultado
    {
        // The last label attempted was printed.
        bool etiquetaImpressa = false;
        // The last label validated, and printed when printing was asked.
        bool retornoValidacaoTesteira = false;
        // Text of the exception that ended the job early; empty when it ran to its end.
        QString falha;

        // For a job that prints: why its label was not printed, empty when it was.
        QString motivoNaoImpressa() const
        {
            if (!falha.isEmpty())
                return falha;
            return etiquetaImpressa ? QString() : QStringLiteral("nothing printed");
        }
    };

    bool processoTerminado() const { return m_terminado.load(); }

    // Waits until the job has finished, up to milissegundos (negative: no bound); true once finished. On the GUI
    // thread the event loop keeps running meanwhile, since the job shows its progress and messages there.
    bool aguardar(int milissegundos = -1);

    void solicitarTermino() { m_termino.store(true); }
    bool terminoSolicitado() const { return m_termino.load(); }

    Resultado resultado() const;

    // The job's end: called once.
    void concluir(const Resultado &resultado);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_condicao;
    std::atomic<bool> m_terminado { false };
    std::atomic<bool> m_termino { false };
    Resultado m_resultado;
    QPointer<QEventLoop> m_laco;
};

} // namespace korva::labels
