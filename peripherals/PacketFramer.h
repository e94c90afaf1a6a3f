#pragma once

#include "LinkDispositivo.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

namespace korva::peripherals {

// Cuts the bytes a link delivers into whole packets between a start text and a stop text. Data before a start
// text is dropped. Without a stop text a packet ends where the next start text begins; without either, every
// chunk received is a packet. Each connection of a link is framed on its own. Texts are Latin-1, as the devices
// speak. The delimiters are left out of the packet unless asked for (the scale's interpreter counts on them).
class PacketFramer : public QObject
{
    Q_OBJECT
public:
    explicit PacketFramer(QObject *parent = nullptr);

    void setInicio(const QString &inicio);
    void setFim(const QString &fim);
    void setIncluirDelimitadores(bool incluir) { m_incluirDelimitadores = incluir; }
    QString inicio() const { return QString::fromLatin1(m_inicio); }
    QString fim() const { return QString::fromLatin1(m_fim); }

    // Takes the link's received data from now on (and lets go of any link it had).
    void anexar(LinkDispositivo *link);
    LinkDispositivo *link() const { return m_link; }

    void receber(const QByteArray &dados, quint64 origem = LinkDispositivo::SemOrigem);
    // Drops every partial packet.
    void limpar();

    // A packet that grows past this without its stop text is dropped.
    static constexpr qsizetype TamanhoMaximo = 64 * 1024;

signals:
    void pacote(const QString &texto, quint64 origem);

private:
    struct Estado
    {
        QByteArray buffer;
        bool dentro = false;
    };

    QByteArray m_inicio;
    QByteArray m_fim;
    bool m_incluirDelimitadores = false;
    QHash<quint64, Estado> m_estados;
    QPointer<LinkDispositivo> m_link;
    QMetaObject::Connection m_conexao;
    QMetaObject::Connection m_encerrada;
};

} // namespace korva::peripherals
