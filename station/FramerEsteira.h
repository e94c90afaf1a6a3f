#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTimer;

namespace korva::peripherals {
class LinkDispositivo;
}

namespace korva::station {

// Cuts one connection's bytes into the conveyor's texts. TCP may merge several texts in one segment or split one
// across two, so a text ends at a line ending (CR, LF or both) when the conveyor sends them; a conveyor that
// sends none delimits its texts by pauses, which the owner tells with esvaziar(). Texts are Latin-1 (the plant's
// 8-bit code page) and come trimmed; blank ones are dropped.
class CorteTextos
{
public:
    // A text that grows past this without its line ending is handed over as it stands.
    static constexpr qsizetype TamanhoMaximo = 4096;

    // The texts the bytes complete.
    QStringList receber(const QByteArray &dados);
    // What is held without a line ending, as one text (maybe blank), emptying it.
    QString esvaziar();
    bool pendente() const { return !m_buffer.isEmpty(); }
    // The conveyor ends its texts with line endings: a partial text then waits for its ending.
    bool porLinhas() const { return m_porLinhas; }

private:
    QByteArray m_buffer;
    bool m_porLinhas = false;
};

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
