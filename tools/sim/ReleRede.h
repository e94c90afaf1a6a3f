#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace korva::sim {

// A network between two peers on loopback: listens, forwards every connection to its target byte for byte, and on
// command misbehaves as a plant network does. Silent, it forwards nothing and closes nothing: what either side sends
// is held (their kernels still take it, as a hung server or a stuck middlebox does) and goes on once normal; a
// connection opened meanwhile reaches the target then. Slow, each chunk goes after a delay. Cut, every connection
// is closed on both sides and new ones are refused until normal. A target that refuses (stopped) makes the relay's
// port refuse too, until the target listens again. Lives on the thread that runs its event loop.
class ReleRede : public QObject
{
    Q_OBJECT
public:
    enum Modo { Normal, Silencio, Lento, Cortado };

    ReleRede(QString alvoHost, quint16 alvoPorta, QObject *parent = nullptr);
    ~ReleRede() override;

    // Listens on loopback (0: a free port); false with the reason in erro().
    bool ouvir(quint16 porta = 0, const QHostAddress &endereco = QHostAddress::LocalHost);
    quint16 porta() const { return m_porta; }
    QString erro() const { return m_erro; }

    // "normal", "silencio", "lento <ms>", "corta"; an error text for anything else.
    QString comando(const QString &linha);
    void normal();
    void silencio();
    void lento(int milissegundos);
    void corta();
    Modo modo() const { return m_modo; }

    // Connections forwarded now, and bytes held by silence or a delay.
    int conexoes() const { return int(m_pares.size()); }
    qint64 retidos() const;

private:
    struct Par;
    void aceitar();
    void conectarAlvo(Par *par);
    void escoar(Par *par);
    // Forgets a connection; its sockets are deleted but for `poupado`, still closing.
    void encerrar(Par *par, QTcpSocket *poupado = nullptr);
    // The target refuses now: the relay's port refuses as well until the target takes a connection again.
    void alvoAusente();

    QString m_alvoHost;
    quint16 m_alvoPorta;
    QHostAddress m_endereco;
    quint16 m_porta = 0;
    QString m_erro;
    QTcpServer *m_servidor;
    Modo m_modo = Normal;
    bool m_alvoAlcancado = false;
    QTcpSocket *m_sonda = nullptr;
    int m_atraso = 0;
    QList<std::shared_ptr<Par>> m_pares;
};

} // namespace korva::sim
