/*
 * Starts random faults from a seeded generator, one at a time. A single-shot timer of 10 to 40
 * seconds only marks a fault as due. The fault starts at the next answered box, and only if none
 * is running. Each fault's terminou() arms the timer again.
 */
#include "CaosLinha.h"

namespace korva::linha {

CaosLinha::CaosLinha(FalhaLinha &falha, QList<FalhaLinha::Tipo> tipos, quint32 semente, QObject *parent)
    : QObject(parent)
    , m_falha(falha)
    , m_tipos(std::move(tipos))
    , m_sorte(semente)
{
    m_relogio.setSingleShot(true);
    // A due fault is not started here. It waits for caixaConcluida(), so faults fall between
    // boxes.
    connect(&m_relogio, &QTimer::timeout, this, [this] { m_devida = true; });
    connect(&m_falha, &FalhaLinha::terminou, this, &CaosLinha::agendar);
}

void CaosLinha::iniciar()
{
    agendar();
}

void CaosLinha::agendar()
{
    // With no kinds left to draw, the timer is never armed and no further fault comes. This also
    // keeps sortear() from drawing from an empty list.
    if (!m_tipos.isEmpty())
        m_relogio.start(int(m_sorte.bounded(10000, 40000)));
}

FalhaLinha::Falha CaosLinha::sortear()
{
    FalhaLinha::Falha falha;
    falha.tipo = m_tipos.at(m_sorte.bounded(int(m_tipos.size())));
    falha.milissegundos = int(m_sorte.bounded(2000, 25000));
    static const QStringList modos { QStringLiteral("silencio"), QStringLiteral("corta"), QStringLiteral("lento") };
    falha.modo = modos.at(m_sorte.bounded(int(modos.size())));
    if (falha.modo == QLatin1String("lento"))
        falha.modo += QStringLiteral(" %1").arg(m_sorte.bounded(20, 500));
    // A drawn failover leaves the list, so no later draw repeats it. Its length, 0 to 5 s, becomes
    // the script's wait before promoting.
    if (falha.tipo == FalhaLinha::Failover) {
        m_tipos.removeAll(FalhaLinha::Failover);
        falha.milissegundos = int(m_sorte.bounded(0, 5000));
    }
    return falha;
}

void CaosLinha::caixaConcluida()
{
    if (!m_devida || m_falha.emCurso())
        return;
    m_devida = false;
    m_falha.comecar(sortear());
}

} // namespace korva::linha
