#pragma once

#include "ElementoZpl.h"

#include <QByteArray>
#include <QString>

// Symbols in dots for the barcode commands. Code 128 follows the ZPL invocation codes (">;" start C, ">:" start B,
// ">9" start A, ">5" ">6" ">7" subset switches, ">8" FNC1) codeword by codeword: libzint chooses subsets itself and
// has no FNC1 outside its GS1 mode, and a printer's bars depend on the subsets the label asked for. Every other
// symbology is encoded by libzint; its modules are scaled here to the ^BY module width and ratio.
namespace korva::zpl {

struct Code128Zpl
{
    QByteArray dados; // ^FD bytes with the invocation codes
    char modo = 'N'; // ^BC m: N, U, A, D
};

struct ResultadoCodigo
{
    SimboloZpl simbolo;
    QString legenda; // the interpretation line's text
    QString erro; // set when the data cannot be encoded; the symbol is then empty
};

// modulo: narrow bar in dots; altura: bar height in dots.
ResultadoCodigo simboloCode128(const Code128Zpl &codigo, int modulo, int altura);

enum class Simbologia { Ean13, UpcA, Intercalado2de5, Code39, Qr, DataMatrix };

struct ParametrosZint
{
    Simbologia simbologia = Simbologia::Code39;
    QByteArray dados;
    int modulo = 2; // dots per narrow module (linear) or per module (2D)
    double razao = 3.0; // wide to narrow, for Code 39 and Interleaved 2 of 5
    int altura = 10; // bar height in dots (linear)
    bool digitoVerificador = false; // Code 39 mod 43, Interleaved 2 of 5 mod 10
    int correcao = 0; // QR: 1 to 4 for L, M, Q, H; 0 the symbology's default
};

ResultadoCodigo simboloZint(const ParametrosZint &parametros);

} // namespace korva::zpl
