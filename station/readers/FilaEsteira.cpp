/*
 * Implements the conveyor queue under one mutex and wakes the reading thread through a condition
 * variable after each change. Texts are counted in total and per connection. A refused text starts
 * or extends a loss entry, which neither count includes, and only taking a plain text lowers the
 * counts.
 */
#include "FilaEsteira.h"

#include <algorithm>

namespace korva::station {

namespace {

// The log lines waiting are few (one per connection change); past this many the oldest go.
constexpr qsizetype limiteAvisos = 32;

} // namespace

bool FilaEsteira::adicionar(TextoEsteira texto)
{
    bool coube = true;
    {
        std::lock_guard trava(m_mutex);
        const Conexao de = conexao(texto);
        // operator[] creates a zero count for a new connection; that count is erased below if the
        // text is refused.
        qsizetype &daConexao = m_porConexao[de];
        if (m_textos < Limite && daConexao < m_cota) {
            m_entradas.push_back({ std::move(texto), 0 });
            ++m_textos;
            ++daConexao;
        } else {
            coube = false;
            // The loss joins the connection's own loss when nothing of that connection was queued after it.
            const auto ultima = std::find_if(
                m_entradas.rbegin(), m_entradas.rend(), [&de](const Entrada &e) { return conexao(e.texto) == de; });
            // Example: with a share of 2, connection A sends four texts that are not taken; two
            // are queued, the third becomes a loss entry with 1, and the fourth raises it to 2.
            if (ultima != m_entradas.rend() && ultima->perdidos > 0)
                ++ultima->perdidos;
            else
                m_entradas.push_back({ std::move(texto), 1 });
        }
        if (daConexao == 0)
            m_porConexao.erase(de);
    }
    // Notified after the lock is released.
    m_condicao.notify_all();
    return coube;
}

void FilaEsteira::avisar(const QString &mensagem)
{
    {
        std::lock_guard trava(m_mutex);
        m_avisos.append(mensagem);
        while (m_avisos.size() > limiteAvisos)
            m_avisos.removeFirst();
    }
    m_condicao.notify_all();
}

FilaEsteira::Retirada FilaEsteira::esperar(std::stop_token parada)
{
    std::unique_lock trava(m_mutex);
    Retirada retirada;
    // A stop leaves what is queued for the next run of the station.
    if (!m_condicao.wait(trava, parada, [this] { return !m_entradas.empty() || !m_avisos.isEmpty(); })
        || parada.stop_requested())
        return retirada;
    retirada.avisos = std::exchange(m_avisos, {});
    if (!m_entradas.empty()) {
        Entrada entrada = std::move(m_entradas.front());
        m_entradas.pop_front();
        if (entrada.perdidos == 0) {
            --m_textos;
            const auto it = m_porConexao.find(conexao(entrada.texto));
            if (it != m_porConexao.end() && --it->second <= 0)
                m_porConexao.erase(it);
        }
        retirada.texto = std::move(entrada.texto);
        retirada.perdidos = entrada.perdidos;
    }
    return retirada;
}

void FilaEsteira::setCota(qsizetype cota)
{
    std::lock_guard trava(m_mutex);
    // Example: 0 becomes 1 and 500 becomes 100; texts already queued stay, even above a lowered
    // share.
    m_cota = std::clamp<qsizetype>(cota, 1, Limite);
}

qsizetype FilaEsteira::tamanho() const
{
    std::lock_guard trava(m_mutex);
    return m_textos;
}

void FilaEsteira::limpar()
{
    std::lock_guard trava(m_mutex);
    m_entradas.clear();
    m_textos = 0;
    m_porConexao.clear();
    m_avisos.clear();
}

} // namespace korva::station
