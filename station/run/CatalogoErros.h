#pragma once

#include <QList>
#include <QString>
#include <QVariant>

namespace korva::station {

// The outcome of a step that refused a box, or broke the cycle: the catalogue code and the text written to the
// production row, shown in the grid, answered to the conveyor and printed on the error label. No code, no error.
struct ErroCaixa
{
    int codigo = 0;
    QString texto;

    bool vazio() const { return codigo == 0; }
    friend bool operator==(const ErroCaixa &, const ErroCaixa &) = default;
};

} // namespace korva::station

// Every refusal and every failure of the station's own machinery is one of these, used verbatim in the
// reading thread's error, the production row, the grid, the conveyor's answer and the error label.
namespace korva::station::Erros {

inline const ErroCaixa ERROR_0001 { 1, QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança") };
inline const ErroCaixa ERROR_0002 { 2, QStringLiteral("ERROR_0002: Não leitura de peso na balança") };
inline const ErroCaixa ERROR_0003 { 3, QStringLiteral("ERROR_0003: Peso fora do range ou diferente com o primário") };
inline const ErroCaixa ERROR_0004 { 4,
    QStringLiteral("ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)") };
inline const ErroCaixa ERROR_0005 { 5,
    QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)") };
inline const ErroCaixa ERROR_0006 { 6, QStringLiteral("ERROR_0006: Código sem ordem de produção") };
inline const ErroCaixa ERROR_0007 { 7, QStringLiteral("ERROR_0007: Peso médio não coincide com pesagem") };
inline const ErroCaixa ERROR_0008 { 8, QStringLiteral("ERROR_0008: Peso abaixo do permitido") };
inline const ErroCaixa ERROR_0009 { 9, QStringLiteral("ERROR_0009: Peso acima do permitido") };
inline const ErroCaixa ERROR_0010 { 10, QStringLiteral("ERROR_0010: Não leitura de quantidade de peças") };
inline const ErroCaixa ERROR_0011 { 11, QStringLiteral("ERROR_0011: Quantidade de peças abaixo do permitido") };
inline const ErroCaixa ERROR_0012 { 12, QStringLiteral("ERROR_0012: Quantidade de peças acima do permitido") };
inline const ErroCaixa ERROR_0013 { 13, QStringLiteral("ERROR_0013: Quantidade de OP acima do permitido") };
inline const ErroCaixa ERROR_0014 { 14,
    QStringLiteral("ERROR_0014: Linha de produção não está ativa ou não pertence a linha automática") };
inline const ErroCaixa ERROR_0015 { 15,
    QStringLiteral("ERROR_0015: Utilização de peso padrão fora do limite mínimo e máximo permitidos") };
inline const ErroCaixa ERROR_0016 { 16, QStringLiteral("ERROR_0016: Item já concluído!") };
inline const ErroCaixa ERROR_0017 { 17,
    QStringLiteral("ERROR_0017: Quantidade de peça informada ultrapassou a quantidade restante possível em relação a "
                   "matéria prima que entrou na produção!") };
inline const ErroCaixa ERROR_0018 { 18, QStringLiteral("ERROR_0018: Coleta de amostra não realizada!") };
// Followed by ": " and the reader's raw text (ERROR_0019()).
inline const QString ERROR_0019_TEXTO
    = QStringLiteral("ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.");
inline const ErroCaixa ERROR_0020 { 20, QStringLiteral("ERROR_0020: Caixa selecionada para amostra.") };
inline const ErroCaixa ERROR_0021 { 21,
    QStringLiteral("ERROR_0021: Esta O.P já atingiu a quantidade de peso programada para este produto!") };
inline const ErroCaixa ERROR_0023 { 23, QStringLiteral("ERROR_0023: Não leitura de pré-etiqueta na Aplipack") };
inline const ErroCaixa ERROR_0024 { 24, QStringLiteral("ERROR_0024: Timeout do leitor (ERRO1) Torfresma") };
inline const ErroCaixa ERROR_0025 { 25, QStringLiteral("ERROR_0025: Falha na leitura (ERRO2) Torfresma") };
inline const ErroCaixa ERROR_0026 { 26, QStringLiteral("ERROR_0026: Falha comunicaçõa balança (ERRO3) Torfresma") };
inline const ErroCaixa ERROR_0027 { 27, QStringLiteral("ERROR_0027: Falha balança (ERRO4) Torfresma") };
inline const ErroCaixa ERROR_0028 { 28, QStringLiteral("ERROR_0028: Timeout do leitor (No Read) WR") };
inline const ErroCaixa ERROR_9992 { 9992, QStringLiteral("ERROR_9992: Erro na impressão da etiqueta testeira") };
inline const ErroCaixa ERROR_9993 { 9993,
    QStringLiteral("ERROR_9993: Erro ao montar estrutura de leitura: Quantidade de tag's divergente") };
inline const ErroCaixa ERROR_9994 { 9994,
    QStringLiteral("ERROR_9994: Erro ao buscar nomes da tag's na tabela de parâmetros") };
inline const ErroCaixa ERROR_9995 { 9995,
    QStringLiteral("ERROR_9995: Tag referente ao servidor divergente ou não parametrizada") };
inline const ErroCaixa ERROR_9996 { 9996,
    QStringLiteral("ERROR_9996: Tag referente ao identificador de leitura divergente ou não parametrizada") };
inline const ErroCaixa ERROR_9997 { 9997,
    QStringLiteral("ERROR_9997: Tag referente aos dados da balança divergente ou não parametrizada") };
inline const ErroCaixa ERROR_9998 { 9998,
    QStringLiteral("ERROR_9998: Tag referente a confirmação de leitura divergente ou não parametrizada") };
inline const ErroCaixa ERROR_9999 { 9999, QStringLiteral("ERROR_9999: Erro geral") };

// The reader's text that was not 25 characters long, after the catalogue text.
ErroCaixa ERROR_0019(const QString &textoLeitor);
// Another order of the same destination must be finished first; the remaining weight in kilograms.
ErroCaixa ERROR_0022(const QString &ordem, double pesoRestante);
// A cycle broken by an unexpected failure: ERROR_9999 followed by "-" and the failure's message.
ErroCaixa ERROR_9999_com(const QString &mensagem);

// The number that follows "ERROR_" in a grid message (characters 7 to 10 of the trimmed text), 0 when the
// message is null, holds no "ERROR" or those characters are not a number.
int codigoDaMensagem(const QVariant &mensagem);

// One row of the error table the operator prints.
struct LinhaTabelaErros
{
    QString CODIGO;
    QString DESCRICAO;
    QString LABEL1;
    QString LABEL2;
};

// The error table: codes 0001 to 0022, then 9992 to 9999, in that order (the conveyor-specific 0023 to 0028 are
// not listed).
QList<LinhaTabelaErros> tabelaErros();

} // namespace korva::station::Erros
