#pragma once

#include <QString>

namespace korva::station {

struct DadosCaixa;

// What a step of the box cycle may ask of the world outside it. The reading thread carries each request to the
// GUI thread (queued, the thread goes on at once) except the error label, which it awaits; tests record them.
class SaidaCiclo
{
public:
    virtual ~SaidaCiclo() = default;

    // The station waits for its next box: the supplier's waiting side, then the waiting status.
    virtual void aguardando() = 0;
    // A reading arrived and is being processed (or weighed): the supplier's side, then the processing status.
    virtual void processando() = 0;
    // The window's grid is to be reloaded.
    virtual void recarregarGrade() = 0;
    // A line of the window's diagnostic log, stamped now.
    virtual void log(const QString &mensagem) = 0;
    // The database cannot be reached: the station holds the box in hand and tries again. By default a log line.
    virtual void bancoIndisponivel(const QString &erro)
    {
        log(QStringLiteral("Banco de dados indisponível, tentando reconectar: ") + erro);
    }
    // Prints the error label of a refused box and waits for it; true when the label job ran to its end.
    virtual bool etiquetaErro(const DadosCaixa &caixa, int quantidade, const QString &numeroCaixa, double idioma) = 0;
};

} // namespace korva::station
