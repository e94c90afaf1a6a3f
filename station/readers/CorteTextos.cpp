/*
 * Splits incoming bytes at each CR or LF and carries any unended tail in the buffer between calls.
 */
#include "CorteTextos.h"

#include "TextoDispositivo.h"

namespace korva::station {

namespace {

bool fimDeLinha(char c)
{
    return c == '\r' || c == '\n';
}

} // namespace

QStringList CorteTextos::receber(const QByteArray &dados)
{
    QStringList textos;
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < dados.size(); ++i) {
        if (!fimDeLinha(dados.at(i)))
            continue;
        // Set once any line ending arrives, and never cleared afterwards.
        m_porLinhas = true;
        m_buffer.append(dados.constData() + inicio, i - inicio);
        inicio = i + 1;
        const QString texto = esvaziar();
        // CRLF leaves an empty text between the CR and the LF, and that empty text is dropped
        // here.
        if (!texto.isEmpty())
            textos.append(texto);
    }
    m_buffer.append(dados.constData() + inicio, dados.size() - inicio);
    // Example: 5000 bytes without an ending give one 4096-byte text and keep 904 bytes.
    while (m_buffer.size() > TamanhoMaximo) {
        const QString texto = peripherals::aparar(QString::fromLatin1(m_buffer.left(TamanhoMaximo)));
        m_buffer.remove(0, TamanhoMaximo);
        if (!texto.isEmpty())
            textos.append(texto);
    }
    return textos;
}

QString CorteTextos::esvaziar()
{
    return peripherals::aparar(QString::fromLatin1(std::exchange(m_buffer, {})));
}

} // namespace korva::station
