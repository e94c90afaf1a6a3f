#include "CodificacaoAnsi.h"

#include "Error.h"

#include <cerrno>
#include <iconv.h>

namespace korva::labels {

namespace {

// One converter per call: iconv descriptors keep state and must not be shared between threads.
class Conversor
{
public:
    Conversor(const char *para, const char *de)
        : m_descritor(iconv_open(para, de))
    {
        if (m_descritor == reinterpret_cast<iconv_t>(-1))
            throw Error(QStringLiteral("Conversão de %1 para %2 indisponível.")
                            .arg(QString::fromLatin1(de), QString::fromLatin1(para)));
    }
    ~Conversor() { iconv_close(m_descritor); }
    Conversor(const Conversor &) = delete;
    Conversor &operator=(const Conversor &) = delete;

    // Converts `entrada`; a sequence the target lacks is replaced by `substituto`, skipping `passo` bytes.
    QByteArray converter(QByteArray entrada, const QByteArray &substituto, qsizetype (*passo)(const char *, size_t))
    {
        QByteArray saida;
        char *origem = entrada.data();
        size_t restante = size_t(entrada.size());
        char bloco[1024];
        while (restante > 0) {
            char *destino = bloco;
            size_t livre = sizeof bloco;
            const size_t resultado = iconv(m_descritor, &origem, &restante, &destino, &livre);
            saida.append(bloco, destino - bloco);
            if (resultado != size_t(-1))
                continue;
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL: a character the other side lacks, or a cut sequence.
            saida.append(substituto);
            const size_t pular = qMin(size_t(passo(origem, restante)), restante);
            origem += pular;
            restante -= pular;
            iconv(m_descritor, nullptr, nullptr, nullptr, nullptr);
        }
        return saida;
    }

private:
    iconv_t m_descritor;
};

// Length of the UTF-8 sequence that starts at `texto` (1 for a stray byte).
qsizetype sequenciaUtf8(const char *texto, size_t restante)
{
    const auto primeiro = static_cast<unsigned char>(texto[0]);
    qsizetype tamanho = 1;
    if (primeiro >= 0xF0)
        tamanho = 4;
    else if (primeiro >= 0xE0)
        tamanho = 3;
    else if (primeiro >= 0xC0)
        tamanho = 2;
    return qMin<qsizetype>(tamanho, qsizetype(restante));
}

qsizetype umByte(const char *, size_t)
{
    return 1;
}

} // namespace

QByteArray paraAnsi(const QString &texto)
{
    Conversor conversor("WINDOWS-1252", "UTF-8");
    return conversor.converter(texto.toUtf8(), QByteArrayLiteral("?"), sequenciaUtf8);
}

QString deAnsi(const QByteArray &bytes)
{
    Conversor conversor("UTF-8", "WINDOWS-1252");
    // The five codes the code page leaves undefined come back as the replacement character.
    return QString::fromUtf8(conversor.converter(bytes, QByteArrayLiteral("\xEF\xBF\xBD"), umByte));
}

} // namespace korva::labels
