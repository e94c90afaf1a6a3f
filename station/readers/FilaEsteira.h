#pragma once

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <utility>

namespace korva::station {

// One text a conveyor sent, framed, with where it came from: the connection (origin) of the link, and the link
// itself (each conveyor link of the station gets a number of its own), so that its answer goes back there.
struct TextoEsteira
{
    QString texto;
    quint64 origem = 0;
    quint64 link = 0;
};

// The receive field of a conveyor: every text it sent, in order, until the reading thread takes it. The GUI
// thread adds texts as they are framed, and the lines the diagnostic log is to show about the connection; the
// reading thread waits for them. A wait wakes on an addition or on the stop request and on nothing else.
//
// It holds at most Limite texts, and at most its share of them from any one connection, so that a connection
// flooding it cannot take the room of another: a text that finds the queue or its connection's share full is not
// queued, but counted against its own connection, and the reading thread gets the count (with the first of those
// texts, so that the refusal is answered on that connection) where the texts stopped fitting, to record it as a
// refused box.
class FilaEsteira
{
public:
    // A conveyor sends a box every few seconds and the station takes well under one to record it: a hundred
    // texts waiting means the station has been stuck for minutes.
    static constexpr qsizetype Limite = 100;

    // What one take hands over: the log lines that were waiting, then a text or a loss.
    struct Retirada
    {
        QStringList avisos;
        std::optional<TextoEsteira> texto;
        // Texts that found the queue full; texto is the first of them.
        int perdidos = 0;
    };

    // GUI thread. False when the queue or the connection's share was full and the text is only counted.
    bool adicionar(TextoEsteira texto);
    // The texts one connection may hold at once (Limite when there is one connection only); at least 1.
    void setCota(qsizetype cota);
    // GUI thread: a line for the diagnostic log, handed over with the next take.
    void avisar(const QString &mensagem);

    // Reading thread: waits for a text, a loss or a log line and takes what is there (all the log lines, at most
    // one text or loss). Empty once the stop is requested: what is queued stays.
    Retirada esperar(std::stop_token parada);

    // Texts waiting (losses not counted).
    qsizetype tamanho() const;
    void limpar();

private:
    struct Entrada
    {
        TextoEsteira texto;
        int perdidos = 0;
    };

    mutable std::mutex m_mutex;
    std::condition_variable_any m_condicao;
    // A connection of a link.
    using Conexao = std::pair<quint64, quint64>;
    static Conexao conexao(const TextoEsteira &texto) { return { texto.link, texto.origem }; }

    std::deque<Entrada> m_entradas;
    qsizetype m_textos = 0;
    std::map<Conexao, qsizetype> m_porConexao;
    qsizetype m_cota = Limite;
    QStringList m_avisos;
};

} // namespace korva::station
