#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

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

} // namespace korva::station
