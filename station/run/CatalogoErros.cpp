/*
 * Builds the error texts that need run-time parts and reads a code back out of a grid message. It
 * also lays out the printable error table from the catalogue constants.
 */
#include "CatalogoErros.h"

#include <QLocale>

namespace korva::station::Erros {

ErroCaixa ERROR_0019(const QString &textoLeitor)
{
    // Example: a reader text ABC gives code 19 with the catalogue text, then ": ", then ABC.
    return { 19, ERROR_0019_TEXTO + QStringLiteral(": ") + textoLeitor };
}

ErroCaixa ERROR_0022(const QString &ordem, double pesoRestante)
{
    // The remaining weight is written with two decimals in the default QLocale's format.
    return { 22,
        QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( ") + ordem + QStringLiteral(" ), falta pesar ")
            + QLocale().toString(pesoRestante, 'f', 2) + QStringLiteral(" Kg, é necessário concluir a mesma!") };
}

ErroCaixa ERROR_9999_com(const QString &mensagem)
{
    // The result is the ERROR_9999 text, a hyphen, then the message, e.g. "ERROR_9999: Erro
    // geral-timeout".
    return { 9999, ERROR_9999.texto + QLatin1Char('-') + mensagem };
}

int codigoDaMensagem(const QVariant &mensagem)
{
    if (mensagem.isNull() || !mensagem.isValid())
        return 0;
    const QString texto = mensagem.toString().trimmed();
    if (!texto.contains(QLatin1String("ERROR")))
        return 0;
    bool ok = false;
    // Takes four characters from index 6: for "ERROR_0021: ..." that is "0021", giving 21;
    // anything there that is not a number gives 0.
    const int codigo = texto.mid(6, 4).toInt(&ok);
    return ok ? codigo : 0;
}

namespace {

// How the conveyor's string looks for the box-reading codes: C product digits, S pre-label digits, T line type,
// PP pieces.
const QString leituraPadrao = QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g");
// The compact form of the sample in leituraPadrao, used as the second label beside it.
const QString cadeiaPadrao = QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%12345g");

LinhaTabelaErros linha(
    const ErroCaixa &erro, const QString &descricao = {}, const QString &label1 = {}, const QString &label2 = {})
{
    const QString &texto = erro.texto;
    // The text is split at its first ": ". The part before becomes CODIGO, and the rest becomes
    // the description unless one is given. For ERROR_0001 that is "ERROR_0001" and "Não leitura de
    // pré-etiqueta na balança".
    const qsizetype separador = texto.indexOf(QStringLiteral(": "));
    return { texto.left(separador), descricao.isEmpty() ? texto.mid(separador + 2) : descricao, label1, label2 };
}

} // namespace

QList<LinhaTabelaErros> tabelaErros()
{
    // Rows keep this list's order. Codes 0019 and 0022 are built from bare code-and-text pairs
    // because their real texts need run-time parts. The 0022 text ends at its ": ", so its
    // description is passed in explicitly.
    return {
        linha(ERROR_0001, {}, QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g"),
            QStringLiteral("0000000000000000000000%12345g")),
        linha(ERROR_0002, {}, QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g"),
            QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%00000g")),
        linha(ERROR_0003, {}, leituraPadrao, cadeiaPadrao),
        linha(ERROR_0004, {}, leituraPadrao, cadeiaPadrao),
        linha(ERROR_0005, {}, leituraPadrao, cadeiaPadrao),
        linha(ERROR_0006, {}, leituraPadrao, QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP")),
        linha(ERROR_0007, {}, leituraPadrao, cadeiaPadrao),
        linha(ERROR_0008, {}, leituraPadrao, cadeiaPadrao),
        linha(ERROR_0009, {}, leituraPadrao, cadeiaPadrao),
        // This one keeps its code in the description, as the printed table always showed it.
        linha(ERROR_0010, ERROR_0010.texto, leituraPadrao, QStringLiteral("CCCCCCCCCSSSSSSSSSST00%12345g")),
        linha(ERROR_0011),
        linha(ERROR_0012),
        linha(ERROR_0013),
        linha(ERROR_0014),
        linha(ERROR_0015),
        linha(ERROR_0016),
        linha(ERROR_0017),
        linha(ERROR_0018),
        linha({ 19, ERROR_0019_TEXTO }),
        linha(ERROR_0020, QStringLiteral("Caixa selecionada para Coleta de Amostra.")),
        linha(ERROR_0021, QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto.")),
        linha({ 22, QStringLiteral("ERROR_0022: ") }, QStringLiteral("Falta pesar o restante da O.P")),
        linha(ERROR_9992),
        linha(ERROR_9993),
        linha(ERROR_9994),
        linha(ERROR_9995),
        linha(ERROR_9996),
        linha(ERROR_9997),
        linha(ERROR_9998),
        linha(ERROR_9999),
    };
}

} // namespace korva::station::Erros
