#pragma once

#include "FilaEsteira.h"
#include "LeitorCaixa.h"

#include <QString>

#include <memory>

class QObject;

namespace korva::station {

class FramerEsteira;

// What the readers of the TCP conveyors (Aplipack, Torfresma, WR Automação) share: an owner on the GUI thread for
// their link and its framer, whose texts go to the conveyor's receive field (a queue in the window's context),
// and the reading thread's wait on that field.
class LeitorEsteira : public LeitorCaixa
{
public:
    // GUI thread.
    LeitorEsteira(ContextoEstacao &contexto, FilaEsteira &fila);
    ~LeitorEsteira() override;

    // The link's texts and notes for the diagnostic log arrive in this queue.
    FilaEsteira &fila() const { return m_fila; }

protected:
    // Reading thread: the next text of the queue, the notes waiting logged first; nothing once the stop is
    // requested (a text still queued then stays for the next run).
    FilaEsteira::Retirada proximoTexto(std::stop_token parada, SaidaCiclo &saida);
    // Reading thread: texts that found the queue full become a refused box, with the first of them as its
    // reading; false when the take holds no loss.
    static bool registrarPerda(const FilaEsteira::Retirada &retirada, DadosCaixa &caixa, QString &leitura);

    // GUI thread: the owner of the link and the framer, and the framer whose texts go to the queue tagged with
    // this reader's link number.
    QObject *dono() const { return m_dono.get(); }
    FramerEsteira *framer() const { return m_framer; }
    quint64 numeroLink() const { return m_numeroLink; }

    // GUI thread: a link about to be opened again gets a moment for the old connection to let go.
    static void pausaAntesDeAbrir();
    // GUI thread: the operator is told the conveyor's connection could not be opened; the station goes on.
    static void avisarFalhaAbertura(const QString &erro);
    // GUI thread: whether the line's port is a TCP port; the operator is told when it is not.
    static bool portaValida(int porta);

    ContextoEstacao &m_contexto;

private:
    FilaEsteira &m_fila;
    std::unique_ptr<QObject> m_dono;
    FramerEsteira *m_framer;
    quint64 m_numeroLink;
};

} // namespace korva::station
