#pragma once

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

#include <optional>

// What the interpreter hands the drawer: a label's size and its drawable elements, every position and size in the
// printer's dots with the label home and shift already applied.
namespace korva::zpl {

enum class Orientacao { Normal, Girada90, Invertida, Girada270 }; // ZPL N, R, I, B (clockwise)

struct FonteZpl
{
    char nome = 'A'; // '0' scalable, 'A' to 'H' the bitmap fonts
    int altura = 9;
    int largura = 5;
    int espaco = 0; // a bitmap font's gap between characters, magnified with it
};

struct BlocoTexto
{
    int largura = 0;
    int linhas = 1;
    int espaco = 0; // dots added between lines
    char justificacao = 'L'; // L, C, R, J
    int recuo = 0; // hanging indent of the second and later lines
};

// The bars or modules of one symbol, in dots, before its orientation turns it; its origin is the top left.
struct SimboloZpl
{
    QList<QRect> barras;
    QSize tamanho;
    int modulo = 1; // the narrow bar's width, which sizes the interpretation line
    QList<QPair<double, QString>> grupos; // EAN and UPC: the interpretation line in groups, each centred at x
};

struct ElementoZpl
{
    enum Tipo { Texto, Caixa, Circulo, Elipse, Diagonal, Imagem, Codigo };
    Tipo tipo = Texto;
    int x = 0;
    int y = 0;
    bool base = false; // ^FT: y is the text's baseline, or the bottom of anything else
    bool reverso = false; // ^FR: drawn by inverting what is under it
    Orientacao orientacao = Orientacao::Normal;

    // Texto
    QString texto;
    FonteZpl fonte;
    std::optional<BlocoTexto> bloco;

    // Caixa, Circulo, Elipse, Diagonal
    int largura = 0;
    int altura = 0;
    int espessura = 1;
    bool branco = false;
    int arredondamento = 0; // ^GB 0 to 8
    bool esquerda = false; // ^GD 'L': from top left to bottom right

    // Imagem: one bit per dot, 1 black; drawn magnified
    QImage imagem;
    int ampliacaoX = 1;
    int ampliacaoY = 1;

    // Codigo: the symbol and its interpretation line
    SimboloZpl simbolo;
    QString legenda;
    bool legendaAcima = false;
};

struct EtiquetaZpl
{
    int largura = 0; // dots; 0 when the label did not say (^PW)
    int altura = 0; // dots; 0 when the label did not say (^LL)
    bool invertida = false; // ^POI
    int copias = 1; // ^PQ
    QList<ElementoZpl> elementos;
};

} // namespace korva::zpl
