#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

#include <memory>

class QWebSocket;

namespace korva::painel {

// The push channel: every open page's WebSocket gets each new picture of the plant as one text message, and the
// current one as soon as it connects. A page that does not keep up (its unsent data past `limiteBytes`) is closed
// rather than letting the service's memory grow; it reconnects and starts from the current picture.
class Difusor : public QObject
{
    Q_OBJECT
public:
    explicit Difusor(int maxClientes = 200, qint64 limiteBytes = 4 * 1024 * 1024, QObject *parent = nullptr);
    ~Difusor() override;

    // Takes the connection; refuses it (closed) past the client limit.
    void aceitar(std::unique_ptr<QWebSocket> socket);
    void publicar(const QByteArray &mensagem);
    int clientes() const { return int(m_clientes.size()); }
    const QByteArray &atual() const { return m_atual; }

private:
    void enviar(QWebSocket *socket);

    int m_maxClientes;
    qint64 m_limiteBytes;
    QByteArray m_atual;
    QList<QWebSocket *> m_clientes;
};

} // namespace korva::painel
