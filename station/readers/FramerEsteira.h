#pragma once

#include "CorteTextos.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;

namespace korva::peripherals {
class LinkDispositivo;
}

namespace korva::station {

// Frames a conveyor link's texts per connection, on the GUI thread: whole lines at once, and what is left without
// a line ending once the connection has been quiet for a while (a short pause for a conveyor that has sent no line
// ending yet, a long one for one that has) or closes.
class FramerEsteira : public QObject
{
    Q_OBJECT
public:
    explicit FramerEsteira(QObject *parent = nullptr);

    // Takes the link's received data from now on.
    void anexar(peripherals::LinkDispositivo *link);
    // The connection closed: what it left is its last text.
    void encerrar(quint64 origem);

    // Quiet time after which bytes without a line ending are a text.
    static constexpr int PausaRajada = 100;
    static constexpr int PausaLinha = 2000;

signals:
    void textoRecebido(const QString &texto, quint64 origem);

private:
    struct Conexao
    {
        CorteTextos corte;
        QTimer *pausa = nullptr;
    };

    void receber(const QByteArray &dados, quint64 origem);
    void emitir(const QString &texto, quint64 origem);

    QHash<quint64, Conexao> m_conexoes;
    QPointer<peripherals::LinkDispositivo> m_link;
};

} // namespace korva::station
