#pragma once

#include <QString>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stop_token>

namespace korva::station {

// A receive field of the station: the last text a peripheral delivered. The GUI thread writes it as data
// arrives; the reading thread waits for it, reads it and clears it. A wait wakes on a write or on the stop
// request and on nothing else, so a station waiting for its next box uses no processor time.
class UltimoValor
{
public:
    using Relogio = std::chrono::steady_clock;
    using Limite = std::optional<Relogio::time_point>;

    void definir(const QString &valor);
    QString ler() const;
    // Reads and clears in one step, so that a write in between is never lost unseen.
    QString tomar();
    void limpar();
    // Counts the writes; a reader that already handled a text waits for a later write with esperarNovo.
    quint64 versao() const;
    // How many threads wait on the field now: a station waiting for its next box has one.
    int esperando() const;

    // Waits until the field holds a non-empty text and returns it (the field keeps it). Returns an empty text
    // when the stop was requested or the deadline passed first.
    QString esperar(std::stop_token parada, Limite limite = std::nullopt) const;
    // Waits for a write later than versaoVista (which it advances) and returns the text then held.
    QString esperarNovo(std::stop_token parada, quint64 &versaoVista, Limite limite = std::nullopt) const;

private:
    template <typename Pronto>
    bool aguardar(std::unique_lock<std::mutex> &trava, std::stop_token parada, Limite limite, Pronto pronto) const;

    mutable std::mutex m_mutex;
    mutable std::condition_variable_any m_condicao;
    QString m_valor;
    quint64 m_versao = 0;
    mutable int m_esperando = 0;
};

} // namespace korva::station
