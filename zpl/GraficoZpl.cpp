/*
 * Decodes the bitmap data of ^GF and ~DG into a one-bit QImage. lerGrafico checks the declared
 * sizes against the limit and picks a decoder by format and data prefix: raw binary, base64 (with
 * zlib for Z64) after a CRC check, or ASCII hex with run-length codes. It then lays the bytes out
 * as rows of porLinha bytes. Each decoder stops at the declared total. Short input still yields
 * the rows it holds, along with a warning.
 */
#include "GraficoZpl.h"

#include <zlib.h>

namespace korva::zpl {

// Each byte is XORed into the high byte, followed by eight shifts; 0x1021 is XORed in whenever a
// set top bit falls out. The register starts at 0 and is returned with no final XOR.
quint16 crcGrafico(const QByteArray &texto)
{
    quint16 crc = 0;
    for (char c : texto) {
        crc ^= quint16(uchar(c)) << 8;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

namespace {

int hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 lowers ASCII capitals, so 'F' and 'f' both give 15; anything outside 0-9
    // and a-f gives -1.
    c = char(c | 0x20);
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The ZPL run-length form: G..Y repeat the next digit 1 to 19 times, g..z 20 to 400 times (summed), ',' fills the
// row with 0, '!' with F, ':' repeats the row before. Decoding stops at maximo bytes.
QByteArray descomprimirAscii(const QByteArray &dados, qlonglong porLinha, qlonglong maximo)
{
    QByteArray saida;
    // Each byte is two hex digits, so a row of porLinha bytes is full at twice that many digits.
    const qlonglong digitosLinha = porLinha * 2;
    QByteArray linha; // nibbles of the row being filled, as hex digits
    QByteArray anterior;
    qlonglong repeticao = 0;
    // A preenchimento of 0 closes a row that is already full; '0' or 'F' first pads the rest of
    // the row. The closed row is kept for ':' and converted to bytes.
    auto fecharLinha = [&](char preenchimento) {
        if (preenchimento)
            linha.append(QByteArray(qMax<qlonglong>(0, digitosLinha - linha.size()), preenchimento));
        anterior = linha;
        saida.append(QByteArray::fromHex(linha));
        linha.clear();
    };
    for (char c : dados) {
        if (saida.size() >= maximo)
            break;
        if (c >= 'G' && c <= 'Y') {
            // Counts add up until a hex digit uses them: "hJF" is 40 + 4, giving 44 copies of F.
            repeticao += c - 'F';
        } else if (c >= 'g' && c <= 'z') {
            repeticao += (c - 'f') * 20;
        } else if (c == ',') {
            fecharLinha('0');
            repeticao = 0;
        } else if (c == '!') {
            fecharLinha('F');
            repeticao = 0;
        } else if (c == ':') {
            // A ':' repeats the row before only when it stands at the start of a row; inside a row
            // it is ignored.
            if (linha.isEmpty() && !anterior.isEmpty())
                saida.append(QByteArray::fromHex(anterior));
            repeticao = 0;
        } else if (hex(c) >= 0) {
            // A digit with no count before it is written once, and it spends any count.
            const qlonglong vezes = qMax<qlonglong>(1, repeticao);
            repeticao = 0;
            // Checking the output inside the loop keeps a large count from filling past maximo.
            for (qlonglong i = 0; i < vezes && saida.size() < maximo; ++i) {
                linha.append(c);
                if (linha.size() >= digitosLinha)
                    fecharLinha(0);
            }
        }
    }
    // A last partial row is padded with zeros, as a ',' would do: with porLinha 2, the data "F"
    // becomes "F000", the bytes F0 00.
    if (!linha.isEmpty() && saida.size() < maximo)
        fecharLinha('0');
    // A whole row appended at once may pass maximo, so the result is cut back to it.
    return saida.left(maximo);
}

QByteArray inflar(const QByteArray &comprimido, qlonglong maximo, bool &ok)
{
    QByteArray saida;
    z_stream z {};
    // inflateInit expects the zlib wrapper, not raw deflate.
    ok = inflateInit(&z) == Z_OK;
    if (!ok)
        return {};
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(comprimido.constData()));
    z.avail_in = uInt(comprimido.size());
    char bloco[16384];
    int r = Z_OK;
    // Output is taken in 16 KiB steps until the stream ends, zlib reports an error, or maximo
    // bytes exist.
    while (r == Z_OK && saida.size() < maximo) {
        z.next_out = reinterpret_cast<Bytef *>(bloco);
        z.avail_out = sizeof bloco;
        r = inflate(&z, Z_NO_FLUSH);
        saida.append(bloco, qsizetype(sizeof bloco - z.avail_out));
        // A round that produces nothing while zlib still returns Z_OK means the input ran out
        // before the end of the stream.
        if (z.avail_out == sizeof bloco && r == Z_OK)
            break; // no progress: truncated input
    }
    // Output stopped by maximo or by input running out still counts as read; only a zlib error
    // fails.
    ok = r == Z_STREAM_END || r == Z_OK;
    inflateEnd(&z);
    return saida.left(maximo);
}

} // namespace

GraficoLido lerGrafico(char formato, const QByteArray &dados, qlonglong total, qlonglong porLinha, qlonglong limite)
{
    GraficoLido lido;
    if (porLinha <= 0 || total <= 0) {
        lido.aviso = QStringLiteral("tamanho do gráfico inválido");
        return lido;
    }
    if (total > limite || porLinha > limite) {
        lido.aviso = QStringLiteral("gráfico de %1 bytes recusado").arg(total);
        return lido;
    }
    QByteArray bytes;
    // Clearing bit 0x20 uppercases the format letter, so 'a' matches 'A'.
    formato = char(formato & ~0x20);
    if (formato == 'B') {
        bytes = dados.left(total);
    } else if (formato == 'A') {
        const QByteArray texto = dados.trimmed();
        if (texto.startsWith(":Z64:") || texto.startsWith(":B64:")) {
            // The encoded part runs from after the five-character prefix to the next colon. The
            // four hex digits after that colon are the CRC, computed over the base64 text itself.
            // When there is no such colon, no CRC is checked.
            const qsizetype fimDados = texto.indexOf(':', 5);
            const QByteArray codificado = texto.mid(5, fimDados < 0 ? -1 : fimDados - 5);
            if (fimDados >= 0) {
                bool crcOk = false;
                const uint crc = texto.mid(fimDados + 1, 4).toUInt(&crcOk, 16);
                if (!crcOk || crc != crcGrafico(codificado)) {
                    lido.aviso = QStringLiteral("CRC do gráfico não confere");
                    return lido;
                }
            }
            const auto decodificado = QByteArray::fromBase64Encoding(codificado);
            // The decoding result converts to false when the base64 did not decode.
            if (!decodificado) {
                lido.aviso = QStringLiteral("base64 do gráfico inválido");
                return lido;
            }
            if (texto.startsWith(":Z64:")) {
                bool ok = false;
                // Inflation stops at total, so a stream holding more never grows past the declared
                // size.
                bytes = inflar(decodificado.decoded, total, ok);
                if (!ok) {
                    lido.aviso = QStringLiteral("gráfico Z64 inválido");
                    return lido;
                }
            } else {
                bytes = decodificado.decoded.left(total);
            }
        } else {
            bytes = descomprimirAscii(texto, porLinha, total);
        }
    } else {
        lido.aviso = QStringLiteral("formato de gráfico %1 não suportado").arg(QChar(formato));
        return lido;
    }
    // Short data is still drawn; the warning only records it.
    if (bytes.size() < total) {
        lido.aviso = QStringLiteral("gráfico com %1 de %2 bytes").arg(bytes.size()).arg(total);
        // The rows the data really holds are drawn; a printer would draw the rest from whatever followed.
    }
    // Rows round up: 50 bytes at 8 per row give (50 + 7) / 8 = 7 rows, the last holding 2 bytes.
    const qlonglong linhas = (qMin<qlonglong>(bytes.size(), total) + porLinha - 1) / porLinha;
    if (linhas <= 0 || porLinha * 8 > 32000 || linhas > 32000) {
        if (lido.aviso.isEmpty())
            lido.aviso = QStringLiteral("gráfico vazio");
        return lido;
    }
    QImage imagem(int(porLinha * 8), int(linhas), QImage::Format_Mono);
    if (imagem.isNull()) {
        lido.aviso = QStringLiteral("sem memória para o gráfico");
        return lido;
    }
    // Colour index 1 is black, so a set bit paints a dot; Format_Mono takes the most significant
    // bit as the leftmost dot.
    imagem.setColor(0, qRgb(255, 255, 255));
    imagem.setColor(1, qRgb(0, 0, 0));
    // Starting from white leaves the unfilled tail of a short last row blank.
    imagem.fill(0);
    for (int y = 0; y < linhas; ++y) {
        const qsizetype inicio = qsizetype(y * porLinha);
        const qsizetype n = qMin<qsizetype>(qsizetype(porLinha), bytes.size() - inicio);
        // n is at most porLinha, which fits in a scanline of porLinha * 8 one-bit dots.
        memcpy(imagem.scanLine(y), bytes.constData() + inicio, size_t(qMax<qsizetype>(0, n)));
    }
    lido.imagem = imagem;
    return lido;
}

} // namespace korva::zpl
