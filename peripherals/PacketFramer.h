#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QIODevice;

namespace korva::peripherals {

// Cuts the bytes a device sends into whole packets between a start text and a stop text, delimiters left out.
// Data before a start text is dropped. Without a stop text a packet ends where the next start text begins;
// without either, every chunk received is a packet. Texts are Latin-1, as the devices speak.
class PacketFramer : public QObject
{
    Q_OBJECT
public:
    explicit PacketFramer(QObject *parent = nullptr);

    void setInicio(const QString &inicio);
    void setFim(const QString &fim);
    QString inicio() const { return QString::fromLatin1(m_inicio); }
    QString fim() const { return QString::fromLatin1(m_fim); }

    // Takes the device's received data from now on (and lets go of any device it had).
    void anexar(QIODevice *dispositivo);
    QIODevice *dispositivo() const { return m_dispositivo; }

    void receber(const QByteArray &dados);
    // Drops a partial packet.
    void limpar();

    // A packet that grows past this without its stop text is dropped.
    static constexpr qsizetype TamanhoMaximo = 64 * 1024;

signals:
    void pacote(const QString &texto);

private:
    void lerDispositivo();

    QByteArray m_inicio;
    QByteArray m_fim;
    QByteArray m_buffer;
    bool m_dentro = false;
    QPointer<QIODevice> m_dispositivo;
    QMetaObject::Connection m_conexao;
};

} // namespace korva::peripherals
