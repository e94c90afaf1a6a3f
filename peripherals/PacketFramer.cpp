#include "PacketFramer.h"

namespace korva::peripherals {

PacketFramer::PacketFramer(QObject *parent)
    : QObject(parent)
{ }

void PacketFramer::setInicio(const QString &inicio)
{
    m_inicio = inicio.toLatin1();
    limpar();
}

void PacketFramer::setFim(const QString &fim)
{
    m_fim = fim.toLatin1();
    limpar();
}

void PacketFramer::anexar(LinkDispositivo *link)
{
    disconnect(m_conexao);
    disconnect(m_encerrada);
    m_link = link;
    limpar();
    if (!link)
        return;
    m_conexao = connect(link, &LinkDispositivo::recebido, this,
        [this](const QByteArray &dados, quint64 origem) { receber(dados, origem); });
    m_encerrada
        = connect(link, &LinkDispositivo::conexaoEncerrada, this, [this](quint64 origem) { m_estados.remove(origem); });
}

void PacketFramer::limpar()
{
    m_estados.clear();
}

void PacketFramer::receber(const QByteArray &dados, quint64 origem)
{
    if (dados.isEmpty())
        return;
    if (m_inicio.isEmpty() && m_fim.isEmpty()) {
        emit pacote(QString::fromLatin1(dados), origem);
        return;
    }
    m_estados[origem].buffer.append(dados);
    for (;;) {
        // Looked up again each time: a packet's handler may have cleared or grown the states.
        const auto posicao = m_estados.find(origem);
        if (posicao == m_estados.end())
            return;
        Estado &estado = *posicao;
        if (!estado.dentro) {
            if (!m_inicio.isEmpty()) {
                const qsizetype inicio = estado.buffer.indexOf(m_inicio);
                if (inicio < 0) {
                    // Keep only what could still be the beginning of a start text.
                    estado.buffer = estado.buffer.right(m_inicio.size() - 1);
                    return;
                }
                estado.buffer.remove(0, inicio + m_inicio.size());
            }
            estado.dentro = true;
        }

        qsizetype fim = -1;
        qsizetype proximo = 0;
        if (!m_fim.isEmpty()) {
            fim = estado.buffer.indexOf(m_fim);
            proximo = fim + m_fim.size();
        } else {
            fim = estado.buffer.indexOf(m_inicio);
            proximo = fim; // the next start text begins the next packet
        }
        if (fim < 0) {
            if (estado.buffer.size() > TamanhoMaximo)
                estado = Estado {};
            return;
        }
        QByteArray texto = estado.buffer.left(fim);
        estado.buffer.remove(0, proximo);
        estado.dentro = false;
        if (m_incluirDelimitadores)
            texto = m_inicio + texto + m_fim;
        emit pacote(QString::fromLatin1(texto), origem);
    }
}

} // namespace korva::peripherals
