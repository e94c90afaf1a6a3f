/*
 * Frames each connection's bytes from the attached link into conveyor texts, keeping a CorteTextos
 * and a single-shot pause timer for each origin. Bytes still pending when the pause runs out are
 * flushed as one text. A closed connection flushes what remains and drops its state.
 */
#include "FramerEsteira.h"

#include "LinkDispositivo.h"

#include <QTimer>

namespace korva::station {

using peripherals::LinkDispositivo;

FramerEsteira::FramerEsteira(QObject *parent)
    : QObject(parent)
{ }

void FramerEsteira::anexar(LinkDispositivo *link)
{
    // Only the old link's signals are cut; the per-origin state stays.
    if (m_link)
        disconnect(m_link, nullptr, this, nullptr);
    m_link = link;
    if (!link)
        return;
    connect(link, &LinkDispositivo::recebido, this, &FramerEsteira::receber);
    connect(link, &LinkDispositivo::conexaoEncerrada, this, &FramerEsteira::encerrar);
}

void FramerEsteira::receber(const QByteArray &dados, quint64 origem)
{
    Conexao &conexao = m_conexoes[origem];
    if (!conexao.pausa) {
        conexao.pausa = new QTimer(this);
        conexao.pausa->setSingleShot(true);
        connect(conexao.pausa, &QTimer::timeout, this, [this, origem] {
            // The entry is looked up again because it may have been erased before the timeout.
            const auto it = m_conexoes.find(origem);
            if (it != m_conexoes.end())
                emitir(it->corte.esvaziar(), origem);
        });
    }
    for (const QString &texto : conexao.corte.receber(dados))
        emitir(texto, origem);
    if (conexao.corte.pendente())
        conexao.pausa->start(conexao.corte.porLinhas() ? PausaLinha : PausaRajada);
    else
        conexao.pausa->stop();
}

void FramerEsteira::encerrar(quint64 origem)
{
    const auto it = m_conexoes.find(origem);
    if (it == m_conexoes.end())
        return;
    const QString resto = it->corte.esvaziar();
    delete it->pausa;
    m_conexoes.erase(it);
    emitir(resto, origem);
}

void FramerEsteira::emitir(const QString &texto, quint64 origem)
{
    if (!texto.isEmpty())
        emit textoRecebido(texto, origem);
}

} // namespace korva::station
