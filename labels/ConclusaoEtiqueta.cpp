#include "ConclusaoEtiqueta.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

namespace korva::labels {

bool ConclusaoEtiqueta::aguardar(int milissegundos)
{
    QCoreApplication *aplicacao = QCoreApplication::instance();
    if (aplicacao && QThread::currentThread() == aplicacao->thread()) {
        QEventLoop laco;
        {
            std::lock_guard trava(m_mutex);
            if (m_terminado)
                return true;
            m_laco = &laco;
        }
        if (milissegundos >= 0)
            QTimer::singleShot(milissegundos, &laco, &QEventLoop::quit);
        laco.exec();
        std::lock_guard trava(m_mutex);
        m_laco = nullptr;
        return m_terminado;
    }
    std::unique_lock trava(m_mutex);
    const auto pronto = [this] { return m_terminado.load(); };
    if (milissegundos < 0) {
        m_condicao.wait(trava, pronto);
        return true;
    }
    return m_condicao.wait_for(trava, std::chrono::milliseconds(milissegundos), pronto);
}

ConclusaoEtiqueta::Resultado ConclusaoEtiqueta::resultado() const
{
    std::lock_guard trava(m_mutex);
    return m_resultado;
}

void ConclusaoEtiqueta::concluir(const Resultado &resultado)
{
    std::lock_guard trava(m_mutex);
    m_resultado = resultado;
    m_terminado = true;
    m_condicao.notify_all();
    if (m_laco)
        QMetaObject::invokeMethod(m_laco.data(), &QEventLoop::quit, Qt::QueuedConnection);
}

} // namespace korva::labels
