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
    m_encerrada = connect(link, &LinkDispositivo::conexaoEncerrada, this, [this](quint64 origem) {
        ++m_geracao;
        m_estados.remove(origem);
    });
}

void PacketFramer::limpar()
{
    ++m_geracao;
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
    // The packets are cut first and the buffer shortened once: a burst of many short packets in one chunk would
    // otherwise move the rest of the buffer once per packet.
    QList<QByteArray> pacotes;
    {
        Estado &estado = m_estados[origem];
        estado.buffer.append(dados);
        const QByteArray &buffer = estado.buffer;
        qsizetype lido = 0;
        for (;;) {
            if (!estado.dentro) {
                if (!m_inicio.isEmpty()) {
                    const qsizetype inicio = buffer.indexOf(m_inicio, lido);
                    if (inicio < 0) {
                        // Keep only what could still be the beginning of a start text.
                        lido = std::max(lido, buffer.size() - (m_inicio.size() - 1));
                        break;
                    }
                    lido = inicio + m_inicio.size();
                }
                estado.dentro = true;
            }

            qsizetype fim = -1;
            qsizetype proximo = 0;
            if (!m_fim.isEmpty()) {
                fim = buffer.indexOf(m_fim, lido);
                proximo = fim + m_fim.size();
            } else {
                fim = buffer.indexOf(m_inicio, lido);
                proximo = fim; // the next start text begins the next packet
            }
            if (fim < 0) {
                if (buffer.size() - lido > TamanhoMaximo) {
                    lido = buffer.size();
                    estado.dentro = false;
                }
                break;
            }
            QByteArray texto = buffer.mid(lido, fim - lido);
            lido = proximo;
            estado.dentro = false;
            if (m_incluirDelimitadores)
                texto = m_inicio + texto + m_fim;
            pacotes.append(texto);
        }
        estado.buffer.remove(0, lido);
    }
    // A packet's handler may clear the framer or end the connection: what was cut after it is dropped then.
    const quint64 geracao = m_geracao;
    for (const QByteArray &texto : std::as_const(pacotes)) {
        if (m_geracao != geracao)
            return;
        emit pacote(QString::fromLatin1(texto), origem);
    }
}

} // namespace korva::peripherals
