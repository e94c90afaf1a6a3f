/*
 * Shared plumbing for conveyor readers: the constructor creates an owner object with a framer
 * under it and routes each framed text into the supplier's queue, tagged with this reader's link
 * number. The reading thread takes texts through proximoTexto and turns queue losses into a box
 * error with registrarPerda; the set-up helpers pause, check the port and warn the operator.
 */
#include "LeitorEsteira.h"

#include "AvisoPeriferico.h"
#include "CatalogoErros.h"
#include "DadosCaixa.h"
#include "FramerEsteira.h"
#include "SaidaCiclo.h"

#include <QThread>

#include <atomic>

namespace korva::station {

namespace {

// Numbers the conveyor links of the process, so that a text kept across runs is never answered on another run's
// connection that happens to carry the same origin number.
std::atomic<quint64> proximoLink { 1 };

} // namespace

// Post-increment hands out 1, 2, 3 and so on: a different number for each reader the process
// creates.
LeitorEsteira::LeitorEsteira(ContextoEstacao &contexto, FilaEsteira &fila)
    : m_contexto(contexto)
    , m_fila(fila)
    , m_dono(std::make_unique<QObject>())
    , m_framer(new FramerEsteira(m_dono.get()))
    , m_numeroLink(proximoLink++)
{
    // The lambda captures the queue and the number, not this; it runs on the owner's thread and is
    // disconnected when the owner is destroyed.
    FilaEsteira *destino = &m_fila;
    const quint64 numero = m_numeroLink;
    QObject::connect(
        m_framer, &FramerEsteira::textoRecebido, m_dono.get(), [destino, numero](const QString &texto, quint64 origem) {
            destino->adicionar({ texto, origem, numero });
        });
}

LeitorEsteira::~LeitorEsteira() = default;

FilaEsteira::Retirada LeitorEsteira::proximoTexto(std::stop_token parada, SaidaCiclo &saida)
{
    // A wake with neither a text nor a stop still has its warnings logged and the wait begins
    // again.
    for (;;) {
        FilaEsteira::Retirada retirada = m_fila.esperar(parada);
        for (const QString &aviso : std::as_const(retirada.avisos))
            saida.log(aviso);
        if (retirada.texto || parada.stop_requested())
            return retirada;
    }
}

bool LeitorEsteira::registrarPerda(const FilaEsteira::Retirada &retirada, DadosCaixa &caixa, QString &leitura)
{
    // A loss is reported only along with a text, and it becomes that text's box error, such as 3
    // lost texts.
    if (retirada.perdidos == 0 || !retirada.texto)
        return false;
    caixa.vERRO = Erros::ERROR_9999_com(
        QStringLiteral("Fila da esteira cheia: %1 texto(s) recebido(s) e não processado(s)").arg(retirada.perdidos));
    leitura = retirada.texto->texto;
    return true;
}

void LeitorEsteira::pausaAntesDeAbrir()
{
    // Blocks the calling thread, the GUI thread in VerificarPerifericos, for 250 ms.
    QThread::msleep(250);
}

bool LeitorEsteira::portaValida(int porta)
{
    // Accepts 1 to 65535; 0 and negative values are refused with a warning.
    if (porta > 0 && porta <= 65535)
        return true;
    avisarFalhaAbertura(QStringLiteral("Porta inválida: ") + QString::number(porta));
    return false;
}

void LeitorEsteira::avisarFalhaAbertura(const QString &erro)
{
    peripherals::avisar({ QStringLiteral("Não foi possível abrir a porta de comunicação \"") + erro });
}

} // namespace korva::station
