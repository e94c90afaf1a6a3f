/*
 * Turns parsed ZPL commands into the labels the drawer paints. interpretarZpl runs one
 * Interpretador over the command list in order. tratar handles each command in one of three ways:
 * it changes printer state that lasts across labels, fills the field under construction, or
 * appends a shape or picture at once. ^FS, or the end of the label, turns the field into a text or
 * barcode element, decoding its data only then with the ^FH and ^CI in force. Elements made
 * outside a ^XA and ^XZ pair are never emitted, because ^XA replaces the label being built.
 */
#include "InterpretadorZpl.h"

#include "CodigosBarras.h"
#include "GraficoZpl.h"

#include <QHash>
#include <QSet>

namespace korva::zpl {

namespace {

// Commands that change nothing in the picture: media, speed, darkness, printer settings and memory.
const QSet<QByteArray> &semDesenho()
{
    // Consulted only after every handled command has been tried, so an entry here only keeps that
    // name out of desconhecidos.
    static const QSet<QByteArray> nomes = { "^MM", "^PR", "~JA", "^MN", "^MT", "^MD", "~SD", "^JU", "^JM", "^MF", "^ML",
        "^MP", "^MU", "^PF", "^PH", "~PH", "^PP", "~PP", "^PS", "~PS", "^PL", "^SZ", "~TA", "^XB", "^FX", "^FN", "^CW",
        "^JZ", "^JJ", "^KP", "~JC", "~JD", "~JE", "~JB", "~HS", "~HM", "~HI", "^HH", "^HW", "~WC", "^WD", "~RO", "^SS",
        "^ST", "^MW", "~JS", "~JN", "~JO", "^JT", "~JR", "^JS", "^JW", "^KD", "^KL", "^KN", "^LT", "^ID", "~JL", "^JB",
        "^JI", "~JI", "^MA", "~MA", "^MI", "^NC", "^NI", "^NN", "^NP", "^NT", "^NW", "^PW", "^LL", "^CC", "~CC", "^CT",
        "~CT", "~JG", "~JP", "~JX", "^HF", "^HG", "^HT", "^HV", "^HZ", "^SE", "^SQ", "^SP", "^SO", "^SR", "^SX", "^FC",
        "^TO", "^TB", "~TO" };
    return nomes;
}

Orientacao orientacao(char c, Orientacao padrao)
{
    // Any other letter, including 0 for a missing parameter, keeps padrao; callers pass the ^FW
    // default or the field's own orientation.
    switch (QChar::toUpper(uchar(c))) {
    case 'N':
        return Orientacao::Normal;
    case 'R':
        return Orientacao::Girada90;
    case 'I':
        return Orientacao::Invertida;
    case 'B':
        return Orientacao::Girada270;
    default:
        return padrao;
    }
}

// Characters 0x80 to 0x9F of Windows-1252; the rest is Latin-1.
constexpr char16_t cp1252[32] = { 0x20AC, 0x81, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x8D, 0x017D, 0x8F, 0x90, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x9D, 0x017E, 0x0178 };

// Holds the state of one run: printer settings that persist across labels, the label and field
// being built, and the result. Each instance serves a single executar call, which moves its result
// out.
class Interpretador
{
public:
    explicit Interpretador(const LimitesZpl &limites)
        : limites(limites)
    { }

    InterpretacaoZpl executar(const QList<ComandoZpl> &comandos)
    {
        // comando is set before tratar so that avisar can name the command and its position.
        for (const ComandoZpl &c : comandos) {
            comando = &c;
            tratar(c.nome, c.parametros);
        }
        // A label missing its ^XZ is closed as if it had one.
        if (dentro)
            terminarEtiqueta();
        return std::move(resultado);
    }

private:
    // Printer state: kept from label to label, as a printer keeps it.
    int homeX = 0, homeY = 0, deslocamento = 0;
    // ^PW and ^LL: 0 until given, and then copied into every later label.
    int larguraEtiqueta = 0, alturaEtiqueta = 0;
    bool invertida = false;
    FonteZpl fontePadrao;
    Orientacao orientacaoPadrao = Orientacao::Normal;
    int moduloPadrao = 2;
    double razaoPadrao = 3.0;
    int alturaCodigoPadrao = 10;
    // The ^CI number: 28 reads data as UTF-8, 27 as Windows-1252, and anything else as Latin-1.
    int codificacao = 0;
    // ~DG memory, keyed by nomeGrafico and shared by all later labels until ^ID or ~EG.
    QHash<QString, QImage> graficos;
    // The sum of sizeInBytes of the images in graficos, held against limites.maximoGraficos.
    qlonglong bytesGraficos = 0;

    // The label and the field being built.
    bool dentro = false;
    EtiquetaZpl etiqueta;
    // Per-field state, reset after each ^FS.
    struct Campo
    {
        int x = 0, y = 0;
        bool base = false;
        bool reverso = false;
        // Empty when no ^A came, so the ^CF default in force at ^FS is used.
        std::optional<FonteZpl> fonte;
        Orientacao orientacao = Orientacao::Normal;
        // False until ^A sets an orientation; until then the element takes the ^FW default.
        bool orientacaoDada = false;
        // 0 means no ^FH is active.
        char indicadorHex = 0;
        std::optional<BlocoTexto> bloco;
        QByteArray comandoCodigo; // "^BC", "^BE", ...
        QList<QByteArray> parametrosCodigo;
        // Unset when no ^FD came; an empty ^FD still makes a text element.
        std::optional<QByteArray> dados;
    } campo;

    // Held by reference, so the LimitesZpl passed in must outlive the Interpretador.
    const LimitesZpl &limites;
    const ComandoZpl *comando = nullptr;
    InterpretacaoZpl resultado;

    void avisar(const QString &texto)
    {
        // Warnings past the hundredth are dropped. comando must already be set, as executar does.
        if (resultado.avisos.size() < 100)
            resultado.avisos.append(QStringLiteral("%1 em %2: %3")
                                        .arg(QString::fromLatin1(comando->nome))
                                        .arg(comando->posicao)
                                        .arg(texto));
    }

    int numero(const QList<QByteArray> &p, qsizetype i, int padrao, int minimo = 0)
    {
        bool ok = false;
        // Read as a double, so "12.7" gives 12. A parsed value is held between minimo and
        // maximoDots, so "-5" with minimo 0 gives 0. The padrao for missing or unparsable input is
        // returned unbounded.
        const double valor = p.value(i).trimmed().toDouble(&ok);
        if (!ok)
            return padrao;
        return int(qBound<double>(minimo, valor, limites.maximoDots));
    }

    static char letra(const QList<QByteArray> &p, qsizetype i, char padrao)
    {
        const QByteArray v = p.value(i).trimmed();
        // The first character, uppercased; a blank or missing parameter gives padrao, which may be
        // 0.
        return v.isEmpty() ? padrao : char(QChar::toUpper(uchar(v[0])));
    }

    static bool sim(const QList<QByteArray> &p, qsizetype i, bool padrao)
    {
        // Only Y, in either case, counts as yes.
        const char c = letra(p, i, padrao ? 'Y' : 'N');
        return c == 'Y';
    }

    void comecarEtiqueta()
    {
        // Elements added while no label was open are discarded here.
        etiqueta = EtiquetaZpl {};
        campo = Campo {};
        dentro = true;
    }

    void terminarEtiqueta()
    {
        // A field with data or a barcode command but no ^FS is finished first.
        if (campo.dados || !campo.comandoCodigo.isEmpty())
            terminarCampo();
        // Size and inversion are copied at the end, so a ^PW anywhere in the label applies to the
        // whole of it.
        etiqueta.largura = larguraEtiqueta;
        etiqueta.altura = alturaEtiqueta;
        etiqueta.invertida = invertida;
        // Labels past maximoEtiquetas are dropped without a warning.
        if (resultado.etiquetas.size() < limites.maximoEtiquetas)
            resultado.etiquetas.append(std::move(etiqueta));
        etiqueta = EtiquetaZpl {};
        dentro = false;
    }

    ElementoZpl elemento(ElementoZpl::Tipo tipo) const
    {
        ElementoZpl e;
        e.tipo = tipo;
        // ^LS shifts left: ^LH10,20, ^LS5 and ^FO100,50 give x 105, y 70.
        e.x = campo.x + homeX - deslocamento;
        e.y = campo.y + homeY;
        e.base = campo.base;
        e.reverso = campo.reverso;
        e.orientacao = campo.orientacaoDada ? campo.orientacao : orientacaoPadrao;
        return e;
    }

    void acrescentar(ElementoZpl &&e)
    {
        // Each element over the limit warns, within avisar's cap of 100.
        if (etiqueta.elementos.size() >= limites.maximoElementos) {
            avisar(QStringLiteral("elementos demais; o resto foi ignorado"));
            return;
        }
        etiqueta.elementos.append(std::move(e));
    }

    QString texto(QByteArray bytes) const
    {
        if (campo.indicadorHex) {
            QByteArray saida;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                // The indicator needs two bytes after it: with '_', "_41" becomes byte 0x41. When
                // the pair is not hex, the indicator stays as a plain character.
                if (bytes[i] == campo.indicadorHex && i + 2 < bytes.size()) {
                    bool ok = false;
                    const int valor = bytes.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok) {
                        saida += char(valor);
                        i += 2;
                        continue;
                    }
                }
                saida += bytes[i];
            }
            bytes = saida;
        }
        // Hex escapes are replaced before decoding, so under ^CI28 the sequence "_C3_A9" forms one
        // UTF-8 character.
        if (codificacao == 28)
            return QString::fromUtf8(bytes);
        QString s = QString::fromLatin1(bytes);
        // Latin-1 and Windows-1252 differ only in 0x80 to 0x9F, so only those are looked up in
        // cp1252, indexed by code minus 0x80.
        if (codificacao == 27)
            for (QChar &ch : s)
                if (ch.unicode() >= 0x80 && ch.unicode() < 0xA0)
                    ch = QChar(cp1252[ch.unicode() - 0x80]);
        return s;
    }

    void terminarCampo()
    {
        const QByteArray dados = campo.dados.value_or(QByteArray());
        // A barcode command takes precedence over text; without ^FD, the barcode is built from
        // empty data.
        if (!campo.comandoCodigo.isEmpty())
            codigo(dados);
        else if (campo.dados) {
            ElementoZpl e = elemento(ElementoZpl::Texto);
            e.fonte = campo.fonte.value_or(fontePadrao);
            e.texto = texto(dados);
            e.bloco = campo.bloco;
            acrescentar(std::move(e));
        }
        // The field is reset even when nothing was added, so ^FO, ^A and ^FH do not carry over to
        // the next field.
        campo = Campo {};
    }

    void codigo(const QByteArray &bruto)
    {
        const QList<QByteArray> &p = campo.parametrosCodigo;
        // The data goes through texto so that ^FH and ^CI apply, then back to Latin-1 bytes for
        // the encoders.
        const QByteArray dados = texto(bruto).toLatin1();
        ElementoZpl e = elemento(ElementoZpl::Codigo);
        // A missing orientation gives letra 0, which keeps the field's orientation.
        e.orientacao = orientacao(letra(p, 0, 0), e.orientacao);
        ResultadoCodigo r;
        bool legenda = true;
        const QByteArray &nome = campo.comandoCodigo;
        if (nome == "^BC") {
            const int altura = numero(p, 1, alturaCodigoPadrao, 1);
            legenda = sim(p, 2, true);
            e.legendaAcima = sim(p, 3, false);
            // ^BC's parameter 4 is not read; parameter 5 is the mode letter, N when missing.
            r = simboloCode128({ dados, letra(p, 5, 'N') }, moduloPadrao, altura);
        } else if (nome == "^BE" || nome == "^BU") {
            legenda = sim(p, 2, true);
            e.legendaAcima = sim(p, 3, false);
            r = simboloZint({ nome == "^BE" ? Simbologia::Ean13 : Simbologia::UpcA, dados, moduloPadrao, razaoPadrao,
                numero(p, 1, alturaCodigoPadrao, 1) });
        } else if (nome == "^B2") {
            legenda = sim(p, 2, true);
            e.legendaAcima = sim(p, 3, false);
            r = simboloZint({ Simbologia::Intercalado2de5, dados, moduloPadrao, razaoPadrao,
                numero(p, 1, alturaCodigoPadrao, 1), sim(p, 4, false) });
        } else if (nome == "^B3") {
            legenda = sim(p, 3, true);
            e.legendaAcima = sim(p, 4, false);
            r = simboloZint({ Simbologia::Code39, dados, moduloPadrao, razaoPadrao, numero(p, 2, alturaCodigoPadrao, 1),
                sim(p, 1, false) });
            // The interpretation line shows exactly one asterisk at each end: any in the text are
            // removed, then one is added at each end.
            if (r.erro.isEmpty())
                r.legenda = u'*' + r.legenda.remove(u'*') + u'*';
        } else if (nome == "^BQ") {
            legenda = false;
            e.orientacao = Orientacao::Normal;
            // "QA,data": error correction (H, Q, M, L) and input mode before the comma.
            const qsizetype virgula = dados.indexOf(',');
            const QByteArray cabecalho = virgula >= 0 ? dados.left(virgula) : QByteArray();
            QByteArray conteudo = virgula >= 0 ? dados.mid(virgula + 1) : dados;
            const char nivel = cabecalho.isEmpty() ? letra(p, 3, 'Q') : char(QChar::toUpper(uchar(cabecalho[0])));
            // After M in the header, the first content character is the input mode; byte mode B is
            // followed by four more characters before the data. "HM,B0005HELLO" gives level H and
            // content "HELLO"; "LM,N0123" gives "0123".
            if (cabecalho.size() >= 2 && QChar::toUpper(uchar(cabecalho[1])) == 'M' && !conteudo.isEmpty()) {
                const char modo = char(QChar::toUpper(uchar(conteudo[0])));
                conteudo = conteudo.mid(modo == 'B' ? 5 : 1);
            }
            // An unknown level falls back to Q, which is 3.
            const int correcao = nivel == 'L' ? 1 : nivel == 'M' ? 2 : nivel == 'Q' ? 3 : nivel == 'H' ? 4 : 3;
            // Parameter 2 is the magnification, 1 to 10, with a default of 2.
            ParametrosZint q { Simbologia::Qr, conteudo, qBound(1, numero(p, 2, 2, 1), 10) };
            q.correcao = correcao;
            r = simboloZint(q);
            // A printer sets a QR code's top ten dots below the field origin.
            e.y += 10;
        } else if (nome == "^BX") {
            legenda = false;
            // Parameter 1 is the module size, the ^BY module when missing.
            r = simboloZint({ Simbologia::DataMatrix, dados, qMax(1, numero(p, 1, moduloPadrao, 1)) });
        }
        // A symbol that fails only warns; no element is added.
        if (!r.erro.isEmpty()) {
            avisar(QStringLiteral("código não desenhado: %1").arg(r.erro));
            return;
        }
        e.simbolo = std::move(r.simbolo);
        // ^BQ and ^BX never get an interpretation line, and neither does a symbol whose print-line
        // parameter is not Y.
        if (legenda)
            e.legenda = r.legenda;
        acrescentar(std::move(e));
    }

    void grafico(ElementoZpl::Tipo tipo, const QList<QByteArray> &p)
    {
        ElementoZpl e = elemento(tipo);
        // Shapes do not follow ^FW.
        e.orientacao = Orientacao::Normal;
        switch (tipo) {
        case ElementoZpl::Caixa:
            e.espessura = numero(p, 2, 1, 1);
            // Width and height are raised to the thickness: ^GB200,0,2 gives a 200 by 2 line and
            // ^GB0,0,3 a 3 by 3 square.
            e.largura = qMax(e.espessura, numero(p, 0, e.espessura, 1));
            e.altura = qMax(e.espessura, numero(p, 1, e.espessura, 1));
            // Any colour letter except W draws black.
            e.branco = letra(p, 3, 'B') == 'W';
            e.arredondamento = qBound(0, numero(p, 4, 0), 8);
            break;
        case ElementoZpl::Circulo:
            // The diameter is at least 3 dots.
            e.largura = e.altura = numero(p, 0, 3, 3);
            e.espessura = numero(p, 1, 1, 1);
            e.branco = letra(p, 2, 'B') == 'W';
            break;
        case ElementoZpl::Elipse:
        case ElementoZpl::Diagonal: // ^GE and ^GD share width, height, thickness and colour
            e.espessura = numero(p, 2, 1, 1);
            e.largura = qMax(e.espessura, numero(p, 0, e.espessura, 3));
            e.altura = qMax(e.espessura, numero(p, 1, e.espessura, 3));
            e.branco = letra(p, 3, 'B') == 'W';
            // Only ^GD reads parameter 4.
            e.esquerda = tipo == ElementoZpl::Diagonal && letra(p, 4, 'R') == 'L';
            break;
        default:
            break;
        }
        acrescentar(std::move(e));
    }

    void imagem(const QImage &bits, int ampliacaoX, int ampliacaoY)
    {
        ElementoZpl e = elemento(ElementoZpl::Imagem);
        // Pictures, like shapes, ignore ^FW.
        e.orientacao = Orientacao::Normal;
        e.imagem = bits;
        e.ampliacaoX = ampliacaoX;
        e.ampliacaoY = ampliacaoY;
        acrescentar(std::move(e));
    }

    static QString nomeGrafico(QByteArray nome)
    {
        // "R:LOGO.GRF", "LOGO" and "E:LOGO" name the same graphic here: there is one memory.
        nome = nome.trimmed().toUpper();
        // The drive prefix is dropped and ".GRF" added when there is no extension: "r:logo"
        // becomes "LOGO.GRF".
        if (const qsizetype dois = nome.indexOf(':'); dois >= 0)
            nome = nome.mid(dois + 1);
        if (!nome.contains('.'))
            nome += ".GRF";
        return QString::fromLatin1(nome);
    }

    void tratar(const QByteArray &nome, const QByteArray &parametros)
    {
        const QList<QByteArray> p = dividirParametros(parametros, nome == "^FD" || nome == "^FV" ? 1 : 8);
        if (nome == "^XA") {
            // A new ^XA closes an open label first.
            if (dentro)
                terminarEtiqueta();
            comecarEtiqueta();
        } else if (nome == "^XZ") {
            if (dentro)
                terminarEtiqueta();
        } else if (nome == "^FS") {
            terminarCampo();
        } else if (nome == "^FO" || nome == "^FT") {
            campo.x = numero(p, 0, 0);
            campo.y = numero(p, 1, 0);
            campo.base = nome == "^FT";
        } else if (nome == "^FD" || nome == "^FV") {
            // The raw bytes are kept; decoding waits for ^FS, so a ^FH or ^CI given later in the
            // field still applies.
            campo.dados = parametros;
        } else if (nome == "^FH") {
            // A bare ^FH uses '_'.
            campo.indicadorHex = parametros.isEmpty() ? '_' : parametros[0];
        } else if (nome == "^FR") {
            campo.reverso = true;
        } else if (nome == "^FB") {
            BlocoTexto b;
            b.largura = numero(p, 0, 0);
            b.linhas = qBound(1, numero(p, 1, 1, 1), 9999);
            // Line spacing may be negative, down to -9999.
            b.espaco = numero(p, 2, 0, -9999);
            b.justificacao = letra(p, 3, 'L');
            b.recuo = numero(p, 4, 0);
            campo.bloco = b;
        } else if (nome == "^FW") {
            orientacaoPadrao = orientacao(letra(p, 0, 'N'), orientacaoPadrao);
        } else if (nome == "^A" || nome == "^A@") {
            FonteZpl f;
            QByteArray primeiro = p.value(0);
            // ^A@ always uses the scalable font, so its first parameter is the orientation alone.
            // ^A's first parameter carries the font letter followed by the orientation, as in
            // "0N".
            if (nome == "^A@") {
                f.nome = '0';
            } else {
                f.nome = primeiro.isEmpty() ? 'A' : char(QChar::toUpper(uchar(primeiro[0])));
                primeiro = primeiro.mid(1);
            }
            // A missing orientation letter falls back to the ^FW default.
            campo.orientacao = orientacao(primeiro.isEmpty() ? 0 : primeiro[0], orientacaoPadrao);
            campo.orientacaoDada = true;
            fonte(f, p, 1);
            campo.fonte = f;
        } else if (nome == "^CF") {
            FonteZpl f;
            f.nome = p.value(0).isEmpty() ? fontePadrao.nome : char(QChar::toUpper(uchar(p.value(0)[0])));
            const int altura = numero(p, 1, 0);
            const int largura = numero(p, 2, 0);
            f.altura = altura ? altura : fontePadrao.altura;
            // A height without a width leaves the width at 0, so fonte derives it: ^CFA,18 gives
            // font A 18 high and 10 wide, with a gap of 2. With neither size given, the previous
            // default size stays.
            f.largura = largura ? largura : (altura ? 0 : fontePadrao.largura);
            fonte(f, QList<QByteArray> { QByteArray::number(f.altura), QByteArray::number(f.largura) }, 0);
            fontePadrao = f;
        } else if (nome == "^CI") {
            codificacao = numero(p, 0, 0);
            // Other numbers are kept but decoded as Latin-1 by texto.
            if (codificacao != 0 && codificacao != 27 && codificacao != 28)
                avisar(QStringLiteral("codificação %1 lida como Latin-1").arg(codificacao));
        } else if (nome == "^LH") {
            // Missing values keep the current home.
            homeX = numero(p, 0, homeX);
            homeY = numero(p, 1, homeY);
        } else if (nome == "^LS") {
            // The shift may be negative, down to -maximoDots.
            deslocamento = numero(p, 0, 0, -limites.maximoDots);
        } else if (nome == "^PW") {
            larguraEtiqueta = numero(p, 0, larguraEtiqueta, 2);
        } else if (nome == "^LL") {
            alturaEtiqueta = numero(p, 0, alturaEtiqueta, 1);
        } else if (nome == "^PO") {
            invertida = letra(p, 0, 'N') == 'I';
        } else if (nome == "^PQ") {
            // This applies to the open label only, since comecarEtiqueta resets it.
            etiqueta.copias = qMax(1, numero(p, 0, 1, 1));
        } else if (nome == "^BY") {
            moduloPadrao = qBound(1, numero(p, 0, moduloPadrao, 1), 10);
            bool ok = false;
            // The ratio is set only when it parses, and is then held between 2.0 and 3.0.
            const double razao = p.value(1).toDouble(&ok);
            if (ok)
                razaoPadrao = qBound(2.0, razao, 3.0);
            alturaCodigoPadrao = numero(p, 2, alturaCodigoPadrao, 1);
        } else if (nome == "^BC" || nome == "^BE" || nome == "^BU" || nome == "^B2" || nome == "^B3" || nome == "^BQ"
            || nome == "^BX") {
            // The symbol is built at ^FS, so ^FD may come after the barcode command.
            campo.comandoCodigo = nome;
            campo.parametrosCodigo = p;
        } else if (nome == "^GB") {
            // Shapes are appended immediately at the current field origin, so their ^FO must come
            // before them.
            grafico(ElementoZpl::Caixa, p);
        } else if (nome == "^GC") {
            grafico(ElementoZpl::Circulo, p);
        } else if (nome == "^GE") {
            grafico(ElementoZpl::Elipse, p);
        } else if (nome == "^GD") {
            grafico(ElementoZpl::Diagonal, p);
        } else if (nome == "^GF") {
            // The fields are format, byte count, field count, bytes per row and data; the field
            // count is not read. An unparsable count passes 0, which lerGrafico refuses.
            const QList<QByteArray> g = dividirParametros(parametros, 5);
            bool ok1 = false, ok2 = false;
            const qlonglong total = g.value(1).trimmed().toLongLong(&ok1);
            const qlonglong porLinha = g.value(3).trimmed().toLongLong(&ok2);
            const GraficoLido lido
                = lerGrafico(letra(g, 0, 'A'), g.value(4), ok1 ? total : 0, ok2 ? porLinha : 0, limites.maximoGrafico);
            if (!lido.aviso.isEmpty())
                avisar(lido.aviso);
            if (!lido.imagem.isNull())
                imagem(lido.imagem, 1, 1);
        } else if (nome == "~DG") {
            const QList<QByteArray> g = dividirParametros(parametros, 4);
            bool ok1 = false, ok2 = false;
            const qlonglong total = g.value(1).trimmed().toLongLong(&ok1);
            const qlonglong porLinha = g.value(2).trimmed().toLongLong(&ok2);
            // ~DG data is always read as ASCII (format A).
            const QString chave = nomeGrafico(g.value(0));
            const qlonglong anterior = graficos.contains(chave) ? graficos[chave].sizeInBytes() : 0;
            // The bytes of a graphic being replaced return to the budget. With a budget of 100 and
            // 80 used, 30 of them by the old LOGO.GRF, the new one may take up to 50, within
            // maximoGrafico.
            const qlonglong maximo = qMin(limites.maximoGrafico, limites.maximoGraficos - bytesGraficos + anterior);
            const GraficoLido lido = lerGrafico('A', g.value(3), ok1 ? total : 0, ok2 ? porLinha : 0, maximo);
            if (!lido.aviso.isEmpty())
                avisar(lido.aviso);
            if (!lido.imagem.isNull()) {
                // Only the difference from the replaced image is added to the total.
                bytesGraficos += lido.imagem.sizeInBytes() - anterior;
                graficos.insert(chave, lido.imagem);
            }
        } else if (nome == "^XG") {
            const QString chave = nomeGrafico(p.value(0));
            if (!graficos.contains(chave))
                avisar(QStringLiteral("gráfico %1 não carregado").arg(chave));
            else
                imagem(graficos.value(chave), qBound(1, numero(p, 1, 1, 1), 10), qBound(1, numero(p, 2, 1, 1), 10));
        } else if (nome == "^ID" || nome == "~EG") {
            // Every stored graphic is cleared, whatever name is given.
            graficos.clear();
            bytesGraficos = 0;
        } else if (!semDesenho().contains(nome)) {
            const QString n = QString::fromLatin1(nome);
            // Each unknown name is recorded once, up to 100 names.
            if (!resultado.desconhecidos.contains(n) && resultado.desconhecidos.size() < 100)
                resultado.desconhecidos.append(n);
        }
    }

    // ^A and ^CF sizes: the scalable font takes them as given (width from height when missing); a bitmap font is
    // magnified by whole multiples of its cell.
    void fonte(FonteZpl &f, const QList<QByteArray> &p, qsizetype inicio)
    {
        struct Celula
        {
            int largura, altura, espaco;
        };
        // The printer's bitmap fonts at 8 dots per millimetre: cell and gap between characters, in dots.
        static const QHash<char, Celula> celulas
            = { { 'A', { 5, 9, 1 } }, { 'B', { 7, 11, 2 } }, { 'C', { 10, 18, 2 } }, { 'D', { 10, 18, 2 } },
                  { 'E', { 15, 28, 5 } }, { 'F', { 13, 26, 3 } }, { 'G', { 40, 60, 8 } }, { 'H', { 13, 21, 6 } } };
        int altura = numero(p, inicio, 0);
        int largura = numero(p, inicio + 1, 0);
        if (f.nome == '0' || !celulas.contains(f.nome)) {
            if (f.nome != '0')
                f.nome = '0'; // a downloaded or unknown font: the scalable one stands in
            // The scalable height comes from the height, else the width, else the default height;
            // the width comes from the width, else the height.
            f.altura = altura ? altura : (largura ? largura : fontePadrao.altura);
            f.largura = largura ? largura : f.altura;
            f.espaco = 0;
            return;
        }
        const Celula celula = celulas.value(f.nome);
        // Sizes round to the nearest whole multiple of the cell, from 1 to 10. ^AD,36,10 on D's 10
        // by 18 cell gives (36 + 9) / 18 = 2 and (10 + 5) / 10 = 1, so the font is 36 high and 10
        // wide with a gap of 2.
        const int vezesAltura = altura ? qBound(1, (altura + celula.altura / 2) / celula.altura, 10) : 0;
        const int vezesLargura = largura ? qBound(1, (largura + celula.largura / 2) / celula.largura, 10) : 0;
        // When only one size is given, the other axis uses the same multiple; with neither, the
        // plain cell is used.
        f.altura = celula.altura * (vezesAltura ? vezesAltura : (vezesLargura ? vezesLargura : 1));
        const int vezes = vezesLargura ? vezesLargura : (vezesAltura ? vezesAltura : 1);
        f.largura = celula.largura * vezes;
        // The gap scales with the width's multiple.
        f.espaco = celula.espaco * vezes;
    }
};

} // namespace

InterpretacaoZpl interpretarZpl(const QList<ComandoZpl> &comandos, const LimitesZpl &limites)
{
    // A fresh Interpretador is made for each call, so printer state and stored graphics do not
    // carry over from one call to the next.
    return Interpretador(limites).executar(comandos);
}

} // namespace korva::zpl
