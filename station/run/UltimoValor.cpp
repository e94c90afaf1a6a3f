/*
 * Holds one shared text with a version count and a condition variable. definir stores the text,
 * raises the version and wakes the waiters. esperar waits for a non-empty text, and esperarNovo
 * waits for a version newer than the caller's. Both return empty on a stop request or when the
 * limit passes.
 */
#include "UltimoValor.h"

namespace korva::station {

void UltimoValor::definir(const QString &valor)
{
    {
        std::lock_guard trava(m_mutex);
        m_valor = valor;
        // The version rises on every definir, even for a repeated text, so esperarNovo also sees a
        // repeat as new.
        ++m_versao;
    }
    m_condicao.notify_all();
}

QString UltimoValor::ler() const
{
    std::lock_guard trava(m_mutex);
    return m_valor;
}

QString UltimoValor::tomar()
{
    std::lock_guard trava(m_mutex);
    return std::exchange(m_valor, QString());
}

void UltimoValor::limpar()
{
    std::lock_guard trava(m_mutex);
    m_valor.clear();
}

quint64 UltimoValor::versao() const
{
    std::lock_guard trava(m_mutex);
    return m_versao;
}

int UltimoValor::esperando() const
{
    std::lock_guard trava(m_mutex);
    return m_esperando;
}

template <typename Pronto>
bool UltimoValor::aguardar(
    std::unique_lock<std::mutex> &trava, std::stop_token parada, Limite limite, Pronto pronto) const
{
    ++m_esperando;
    // The stop token's callback notifies this condition, so a stop request ends the wait at once.
    const bool pronta
        = limite ? m_condicao.wait_until(trava, parada, *limite, pronto) : m_condicao.wait(trava, parada, pronto);
    --m_esperando;
    return pronta;
}

QString UltimoValor::esperar(std::stop_token parada, Limite limite) const
{
    std::unique_lock trava(m_mutex);
    if (!aguardar(trava, parada, limite, [this] { return !m_valor.isEmpty(); }))
        return {};
    return m_valor;
}

QString UltimoValor::esperarNovo(std::stop_token parada, quint64 &versaoVista, Limite limite) const
{
    std::unique_lock trava(m_mutex);
    const quint64 vista = versaoVista;
    if (!aguardar(trava, parada, limite, [this, vista] { return m_versao > vista; }))
        return {};
    // Example: versaoVista is 3 and two definir calls raise the version to 5. The latest text is
    // returned and versaoVista becomes 5, so the first of the two texts is skipped.
    versaoVista = m_versao;
    return m_valor;
}

} // namespace korva::station
