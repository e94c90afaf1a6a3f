#include "PacketFramer.h"

#include <QIODevice>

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

void PacketFramer::anexar(QIODevice *dispositivo)
{
    if (m_conexao)
        disconnect(m_conexao);
    m_dispositivo = dispositivo;
    limpar();
    if (dispositivo)
        m_conexao = connect(dispositivo, &QIODevice::readyRead, this, &PacketFramer::lerDispositivo);
}

void PacketFramer::lerDispositivo()
{
    if (m_dispositivo)
        receber(m_dispositivo->readAll());
}

void PacketFramer::limpar()
{
    m_buffer.clear();
    m_dentro = false;
}

void PacketFramer::receber(const QByteArray &dados)
{
    if (dados.isEmpty())
        return;
    if (m_inicio.isEmpty() && m_fim.isEmpty()) {
        emit pacote(QString::fromLatin1(dados));
        return;
    }
    m_buffer.append(dados);
    for (;;) {
        if (!m_dentro) {
            if (!m_inicio.isEmpty()) {
                const qsizetype inicio = m_buffer.indexOf(m_inicio);
                if (inicio < 0) {
                    // Keep only what could still be the beginning of a start text.
                    m_buffer = m_buffer.right(m_inicio.size() - 1);
                    return;
                }
                m_buffer.remove(0, inicio + m_inicio.size());
            }
            m_dentro = true;
        }

        qsizetype fim = -1;
        qsizetype proximo = 0;
        if (!m_fim.isEmpty()) {
            fim = m_buffer.indexOf(m_fim);
            proximo = fim + m_fim.size();
        } else {
            fim = m_buffer.indexOf(m_inicio);
            proximo = fim; // the next start text begins the next packet
        }
        if (fim < 0) {
            if (m_buffer.size() > TamanhoMaximo)
                limpar();
            return;
        }
        const QString texto = QString::fromLatin1(m_buffer.left(fim));
        m_buffer.remove(0, proximo);
        m_dentro = false;
        emit pacote(texto);
    }
}

} // namespace korva::peripherals
