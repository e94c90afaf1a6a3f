/*
 * Turns barcode field data into lists of bar rectangles in printer dots, plus the text of the
 * interpretation line. Code 128 is encoded here codeword by codeword: one of three encoders fills
 * a Codificacao128, and simboloCode128 adds the check value and stop, then lays the table patterns
 * side by side. The other symbologies go through libzint, which fills a module bitmap; simboloZint
 * reads it back a bit at a time through modulo() and scales each run of modules. For EAN-13 and
 * UPC-A, agruparEan then lengthens the guard bars and places the digit groups.
 */
#include "CodigosBarras.h"

#include <zint.h>

#include <array>
#include <cctype>
#include <memory>

namespace korva::zpl {

namespace {

// Bar and space widths in modules of the 107 Code 128 symbols; 106 is the stop with its final bar.
constexpr std::array<const char *, 107> padroes128
    = { "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
          "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
          "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
          "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
          "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
          "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
          "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
          "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
          "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
          "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112" };

constexpr int codigoC = 99, codigoB = 100, codigoA = 101, fnc1 = 102, inicioA = 103, inicioB = 104, inicioC = 105,
              parada = 106;

enum Subconjunto { A, B, C };

// Codewords of one ZPL Code 128 field and its interpretation line.
struct Codificacao128
{
    // Start code, data, switches and FNC1 in order; the check value and stop are added only by
    // simboloCode128.
    QList<int> palavras;
    QString legenda;
    // Once set, the encoder returns at once, and simboloCode128 hands it on with an empty symbol.
    QString erro;
};

void iniciar(Codificacao128 &c, Subconjunto s)
{
    c.palavras.append(s == A ? inicioA : s == B ? inicioB : inicioC);
}

// Code 128 value of a byte in subset A or B, or -1 if the subset lacks it: in A, 'A' (65) gives 33
// and a control byte such as 0 gives 64; in B, any byte from 32 to 127 gives its value minus 32.
int valorAouB(uchar ch, Subconjunto s)
{
    if (s == A) {
        if (ch < 32)
            return ch + 64;
        if (ch < 96)
            return ch - 32;
        return -1;
    }
    if (ch >= 32 && ch < 128)
        return ch - 32;
    return -1;
}

// No codeword is written when the subset is already the asked one, so repeated switches cost
// nothing.
void mudar(Codificacao128 &c, Subconjunto &atual, Subconjunto novo)
{
    if (atual == novo)
        return;
    c.palavras.append(novo == A ? codigoA : novo == B ? codigoB : codigoC);
    atual = novo;
}

// Mode N: the field says which subset and where FNC1 goes; without a start code it starts in subset B.
Codificacao128 codificarManual(const QByteArray &dados)
{
    Codificacao128 c;
    qsizetype i = 0;
    Subconjunto atual = B;
    // A start code is read only as the field's first two bytes; anywhere else ">9", ">:" and ">;"
    // are switches.
    if (dados.size() >= 2 && dados[0] == '>' && (dados[1] == '9' || dados[1] == ':' || dados[1] == ';')) {
        atual = dados[1] == '9' ? A : dados[1] == ':' ? B : C;
        i = 2;
    }
    iniciar(c, atual);
    while (i < dados.size()) {
        const uchar ch = uchar(dados[i]);
        // A '>' as the field's last byte has no code after it and falls through to be encoded as
        // an ordinary character.
        if (ch == '>' && i + 1 < dados.size()) {
            const char x = dados[i + 1];
            i += 2;
            switch (x) {
            case '8':
                c.palavras.append(fnc1);
                continue;
            case '5':
            case ';':
                mudar(c, atual, C);
                continue;
            case '6': // codeword 100: FNC4 in subset B, Code B elsewhere
                if (atual == B)
                    c.palavras.append(codigoB);
                else
                    mudar(c, atual, B);
                continue;
            case ':':
                mudar(c, atual, B);
                continue;
            case '7': // codeword 101: FNC4 in subset A, Code A elsewhere
                if (atual == A)
                    c.palavras.append(codigoA);
                else
                    mudar(c, atual, A);
                continue;
            case '9':
                mudar(c, atual, A);
                continue;
            case '<':
                // Both fall through to the shared code below, which writes the '>' character
                // itself.
                break; // ">" itself
            case '0':
                break;
            case '=':
                if (atual != C) {
                    // In subset A, where '~' has no value, codeword 0 is written instead; in
                    // subset C the code writes nothing.
                    c.palavras.append(valorAouB('~', atual) >= 0 ? valorAouB('~', atual) : 0);
                    c.legenda += u'~';
                }
                continue;
            case '1':
                // ">1" to ">4" write codewords 95 to 98 as they are, in whichever subset is
                // current, and add nothing to the legend.
                c.palavras.append(95);
                continue;
            case '2':
                c.palavras.append(96);
                continue;
            case '3':
                c.palavras.append(97);
                continue;
            case '4':
                c.palavras.append(98);
                continue;
            default:
                // Only the '>' is consumed, so the character after it is read again on the next
                // pass as ordinary data.
                i -= 1; // ">" followed by an ordinary character: the ">" alone
                break;
            }
            if (atual == C) {
                c.erro = QStringLiteral("'>' em subconjunto C");
                return c;
            }
            c.palavras.append(valorAouB('>', atual));
            c.legenda += u'>';
            continue;
        }
        if (atual == C) {
            if (i + 1 < dados.size() && std::isdigit(ch) && std::isdigit(uchar(dados[i + 1]))) {
                // Two digits make one codeword: "47" gives 47, and both digits go to the legend.
                c.palavras.append((ch - '0') * 10 + (dados[i + 1] - '0'));
                c.legenda += QLatin1StringView(dados.constData() + i, 2);
                i += 2;
                continue;
            }
            // A lone digit or a letter in subset C: the printer goes on in subset B.
            mudar(c, atual, B);
        }
        const int valor = valorAouB(ch, atual);
        if (valor < 0) {
            c.erro = QStringLiteral("caractere %1 fora do subconjunto").arg(int(ch));
            return c;
        }
        c.palavras.append(valor);
        c.legenda += QChar(ch);
        ++i;
    }
    return c;
}

// Modes A and D: subset C for runs of four digits or more (or an even run that ends the field), B elsewhere.
Codificacao128 codificarAutomatico(const QByteArray &dados, bool gs1)
{
    Codificacao128 c;
    auto digitosDesde = [&](qsizetype i) {
        qsizetype n = 0;
        while (i + n < dados.size() && std::isdigit(uchar(dados[i + n])))
            ++n;
        return n;
    };
    qsizetype i = 0;
    const qsizetype inicial = digitosDesde(0);
    // "1234AB" starts in C (four digits), "12" starts in C because the whole field is an even run,
    // "123" and an empty field start in B.
    Subconjunto atual = (inicial >= 4 || (inicial == dados.size() && inicial % 2 == 0 && inicial > 0)) ? C : B;
    iniciar(c, atual);
    // GS1 data puts FNC1 straight after the start code.
    if (gs1)
        c.palavras.append(fnc1);
    while (i < dados.size()) {
        const qsizetype digitos = digitosDesde(i);
        if (atual == C) {
            if (digitos >= 2) {
                c.palavras.append((dados[i] - '0') * 10 + (dados[i + 1] - '0'));
                c.legenda += QLatin1StringView(dados.constData() + i, 2);
                i += 2;
                continue;
            }
            mudar(c, atual, B);
        } else if (digitos >= 4 && (digitos % 2 == 0 || i + digitos < dados.size() || digitos >= 5)) {
            if (digitos % 2 == 1) {
                c.palavras.append(valorAouB(uchar(dados[i]), atual));
                c.legenda += QChar(dados[i]);
                ++i;
            }
            mudar(c, atual, C);
            continue;
        }
        const int valor = valorAouB(uchar(dados[i]), atual);
        if (valor < 0) {
            c.erro = QStringLiteral("caractere %1 fora do subconjunto").arg(int(uchar(dados[i])));
            return c;
        }
        c.palavras.append(valor);
        c.legenda += QChar(dados[i]);
        ++i;
    }
    return c;
}

// Mode U: 19 digits (zeros in front, extra ones dropped), a mod 10 check digit, and FNC1 in front.
Codificacao128 codificarUcc(const QByteArray &dados)
{
    // Everything but digits is dropped; 19 digits are kept from the left and zeros fill in front,
    // so "1" becomes 18 zeros and a 1.
    QByteArray digitos;
    for (char ch : dados)
        if (std::isdigit(uchar(ch)))
            digitos += ch;
    digitos = digitos.left(19).rightJustified(19, '0');
    int soma = 0;
    for (int i = 0; i < 19; ++i)
        soma += (digitos[i] - '0') * (i % 2 == 0 ? 3 : 1);
    // Weights 3 and 1 alternate from the first digit; for the padded "1", the digit at index 18
    // weighs 3, the sum is 3 and the check digit is (10 - 3) % 10 = 7.
    digitos += char('0' + (10 - soma % 10) % 10);
    // The 20 digits always start in subset C with FNC1 after the start.
    return codificarAutomatico(digitos, true);
}

} // namespace

ResultadoCodigo simboloCode128(const Code128Zpl &codigo, int modulo, int altura)
{
    ResultadoCodigo resultado;
    Codificacao128 c;
    switch (codigo.modo) {
    case 'U':
        c = codificarUcc(codigo.dados);
        break;
    case 'D': {
        QByteArray semParenteses = codigo.dados;
        // Parentheses and spaces only set the AIs apart for a reader: they are dropped from the
        // bars but kept in the legend set below.
        semParenteses.removeIf([](char ch) { return ch == '(' || ch == ')' || ch == ' '; });
        c = codificarAutomatico(semParenteses, true);
        c.legenda = QString::fromLatin1(codigo.dados);
        break;
    }
    case 'A':
        c = codificarAutomatico(codigo.dados, false);
        break;
    default:
        // N and any other mode letter use the invocation codes.
        c = codificarManual(codigo.dados);
    }
    if (!c.erro.isEmpty()) {
        resultado.erro = c.erro;
        return resultado;
    }
    // The start code counts once, each later codeword by its position: start B (104) then 'A' (33)
    // gives 104 + 33 = 137, and 137 % 103 = 34.
    int soma = c.palavras.value(0);
    for (qsizetype i = 1; i < c.palavras.size(); ++i)
        soma += int((c.palavras[i] * i) % 103);
    c.palavras.append(soma % 103);
    c.palavras.append(parada);

    int x = 0;
    for (int palavra : std::as_const(c.palavras)) {
        bool barra = true;
        // Each pattern starts with a bar and then alternates, each digit a width in modules, so
        // the symbol's width is the sum of all digits times modulo.
        for (const char *p = padroes128[size_t(palavra)]; *p; ++p) {
            const int largura = (*p - '0') * modulo;
            if (barra)
                resultado.simbolo.barras.append(QRect(x, 0, largura, altura));
            x += largura;
            barra = !barra;
        }
    }
    resultado.simbolo.tamanho = QSize(x, altura);
    resultado.simbolo.modulo = modulo;
    resultado.legenda = c.legenda;
    return resultado;
}

namespace {

bool modulo(const zint_symbol *s, int linha, int coluna)
{
    // Modules are packed eight to a byte, low bit first: column 10 is bit 2 of byte 1.
    return (s->encoded_data[linha][coluna >> 3] >> (coluna & 7)) & 1;
}

// EAN-13 and UPC-A as a printer draws them: guard bars (and UPC-A's first and last digit) longer than the others,
// the digits in groups between them and the first (and UPC-A's last) outside the bars.
void agruparEan(ResultadoCodigo &r, bool upc, int m)
{
    const QString &t = r.legenda;
    // If the text has any other length the bars stay as libzint drew them and the legend is
    // centred as one line.
    if (t.size() != (upc ? 12 : 13))
        return;
    const QList<QPair<int, int>> guardas = upc ? QList<QPair<int, int>> { { 0, 10 }, { 45, 50 }, { 85, 95 } }
                                               : QList<QPair<int, int>> { { 0, 3 }, { 45, 50 }, { 92, 95 } };
    for (QRect &barra : r.simbolo.barras) {
        // Bar positions are back in modules; a bar starting inside a guard range grows by five
        // modules in height.
        const int modulo = barra.x() / m;
        for (const auto &[de, ate] : guardas)
            if (modulo >= de && modulo < ate)
                barra.setHeight(barra.height() + 5 * m);
    }
    if (upc)
        r.simbolo.grupos = { { -4.0 * m, t.left(1) }, { 27.5 * m, t.mid(1, 5) }, { 67.5 * m, t.mid(6, 5) },
            { 99.0 * m, t.right(1) } };
    else
        r.simbolo.grupos = { { -4.0 * m, t.left(1) }, { 24.0 * m, t.mid(1, 6) }, { 71.0 * m, t.mid(7, 6) } };
}

} // namespace

ResultadoCodigo simboloZint(const ParametrosZint &p)
{
    ResultadoCodigo resultado;
    std::unique_ptr<zint_symbol, decltype(&ZBarcode_Delete)> s(ZBarcode_Create(), &ZBarcode_Delete);
    if (!s) {
        resultado.erro = QStringLiteral("sem memória");
        return resultado;
    }
    QByteArray dados = p.dados;
    bool linear = true;
    switch (p.simbologia) {
    case Simbologia::Ean13:
        s->symbology = BARCODE_EANX;
        // Data past 12 digits for EAN-13, or 11 for UPC-A, is dropped before libzint sees it.
        dados = dados.left(12);
        break;
    case Simbologia::UpcA:
        s->symbology = BARCODE_UPCA;
        dados = dados.left(11);
        break;
    case Simbologia::Intercalado2de5:
        s->symbology = BARCODE_C25INTER;
        s->option_2 = p.digitoVerificador ? 1 : 0;
        break;
    case Simbologia::Code39:
        s->symbology = BARCODE_CODE39;
        s->option_2 = p.digitoVerificador ? 1 : 0;
        break;
    case Simbologia::Qr:
        s->symbology = BARCODE_QRCODE;
        // 0 (or less) becomes -1, leaving the error correction level to libzint.
        s->option_1 = p.correcao > 0 ? p.correcao : -1;
        linear = false;
        break;
    case Simbologia::DataMatrix:
        s->symbology = BARCODE_DATAMATRIX;
        s->option_3 = DM_SQUARE;
        linear = false;
        break;
    }
    s->input_mode = DATA_MODE;
    // Empty data is refused before encoding; only results at ZINT_ERROR or worse fail, so libzint
    // warnings still give a symbol.
    if (dados.isEmpty()
        || ZBarcode_Encode(s.get(), reinterpret_cast<const unsigned char *>(dados.constData()), int(dados.size()))
            >= ZINT_ERROR) {
        resultado.erro = dados.isEmpty() ? QStringLiteral("sem dados") : QString::fromLatin1(s->errtxt);
        return resultado;
    }
    const int m = qMax(1, p.modulo);
    resultado.simbolo.modulo = m;
    if (linear) {
        // Each run of one colour is one element: narrow runs take the module width, wider ones the ratio's.
        const bool razao = p.simbologia == Simbologia::Code39 || p.simbologia == Simbologia::Intercalado2de5;
        // The wide element is at least one dot wider than the narrow one: m 2 at ratio 3 gives 6
        // dots, m 1 at ratio 2.2 gives int(2.7) = 2.
        const int largo = qMax(m + 1, int(p.razao * m + 0.5));
        int x = 0;
        int coluna = 0;
        while (coluna < s->width) {
            // Linear symbols are read from row 0 only; their height comes from p.altura.
            const bool barra = modulo(s.get(), 0, coluna);
            int fim = coluna;
            while (fim < s->width && modulo(s.get(), 0, fim) == barra)
                ++fim;
            const int comprimento = fim - coluna;
            // For Code 39 and Interleaved 2 of 5, any run longer than one module counts as wide,
            // whatever its length; other symbologies keep their run length times m.
            const int largura = razao ? (comprimento > 1 ? largo : m) : comprimento * m;
            if (barra)
                resultado.simbolo.barras.append(QRect(x, 0, largura, p.altura));
            x += largura;
            coluna = fim;
        }
        resultado.simbolo.tamanho = QSize(x, p.altura);
        resultado.legenda = QString::fromLatin1(reinterpret_cast<const char *>(s->text));
        if (p.simbologia == Simbologia::Ean13 || p.simbologia == Simbologia::UpcA)
            agruparEan(resultado, p.simbologia == Simbologia::UpcA, m);
        return resultado;
    }
    for (int linha = 0; linha < s->rows; ++linha)
        for (int coluna = 0; coluna < s->width;) {
            if (!modulo(s.get(), linha, coluna)) {
                ++coluna;
                continue;
            }
            int fim = coluna;
            while (fim < s->width && modulo(s.get(), linha, fim))
                ++fim;
            // One rectangle per dark run of a row, m dots tall: a run of columns 3 to 5 at m 4
            // gives a 12 by 4 rectangle at x 12.
            resultado.simbolo.barras.append(QRect(coluna * m, linha * m, (fim - coluna) * m, m));
            coluna = fim;
        }
    // 2D symbols carry no legend; the result's text stays empty.
    resultado.simbolo.tamanho = QSize(s->width * m, s->rows * m);
    return resultado;
}

} // namespace korva::zpl
