#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace korva::peripherals {

// A byte link to one device: a serial port, a TCP client connection, a TCP server with its conveyor
// connections, or an in-memory link for tests. Links live on the GUI thread, which opens, writes and closes
// them; what arrives comes out of recebido() there.
//
// A link may carry several connections (a server): each received chunk names the connection it came from, and
// an answer written with that origin goes back on that connection only.
class LinkDispositivo : public QObject
{
    Q_OBJECT
public:
    enum class Tipo { Serial, TcpCliente, TcpServidor, Memoria };

    // No connection: for writes, "the link's only connection" on links that have one.
    static constexpr quint64 SemOrigem = 0;

    using QObject::QObject;

    virtual Tipo tipo() const = 0;
    // What the operator knows the device by ("COM3", "10.0.0.5:4001"), for warnings.
    virtual QString descricao() const = 0;

    virtual bool abrir() = 0;
    // Closes and drops whatever was pending; a closed link stays quiet until opened again.
    virtual void fechar() = 0;
    virtual bool aberto() const = 0;

    // Sends bytes to the device (to one connection of a server); false when they could not be handed over.
    virtual bool escrever(const QByteArray &dados, quint64 origem = SemOrigem) = 0;

    // Drops what was received and not read yet, and what waits to be sent.
    virtual void limpar() { }

signals:
    void recebido(const QByteArray &dados, quint64 origem);
    // The device failed or went away; the text is the operating system's or the network's.
    void erro(const QString &mensagem);
    // A connection of a server closed (its framing state can go).
    void conexaoEncerrada(quint64 origem);
};

} // namespace korva::peripherals
