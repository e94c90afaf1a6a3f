#pragma once

#include "CatalogoErros.h"

#include <QString>

// What the station makes of a conveyor's text, before and apart from the database: the Aplipack text's fields
// and read string, and the failure markers and repeat rules of the Torfresma and WR Automação conveyors. Plain
// functions, so that any text a conveyor may send can be tried on them alone.
namespace korva::station {

// The text preceded by as many "0" as needed to reach the width; unchanged when already as long or longer.
QString CompletaZeros(const QString &texto, int largura);

namespace TextosEsteira {

// An Aplipack text's fields (1-based positions): 3-9 the pre-label's alphanumeric id, 11-16 the product
// code, 17-19 a group whose last two characters are the pieces, 21-25 the net weight in kilograms with "."
// as decimal separator (kept here in grams).
struct CamposAplipack
{
    QString idAlfa;
    QString produto;
    QString grupoPecas;
    QString gramas;
};

// The checks an Aplipack text passes before its pre-label is looked up, in the conveyor's order: the
// "NO LEIDO" marker (ERROR_0023), the weight (ERROR_0002 when it is missing or no number), the pre-label
// id (ERROR_0001 when blank or zeros). Fills the fields it read.
ErroCaixa lerAplipack(const QString &texto, CamposAplipack &campos);

// The read string of an Aplipack box whose pre-label was found: product (9 digits), pre-label (10 digits),
// "R1", the pieces group, "%", the grams and "g". ERROR_0001 when the product code is no number.
ErroCaixa leituraAplipack(const CamposAplipack &campos, qint64 idPreEtiqueta, QString &leitura);

// The failure a Torfresma text reports ("ERRO1" to "ERRO4", ERROR_0024 to ERROR_0027) or a WR Automação
// text reports ("NO READ", ERROR_0028); no error for any other text or supplier.
ErroCaixa marcadorFalha(const QString &fornecedor, const QString &texto);

// What a server conveyor's wait does with one (trimmed) text.
struct AvaliacaoTexto
{
    // False: the text is passed over (blank, or the conveyor's text last taken) and the wait goes on.
    bool tomado = false;
    // The supplier's failure the text reports.
    ErroCaixa erro;
    // The read string: the text, or empty when it repeats the previous cycle's.
    QString leitura;
};

// A failure is always taken; any other text once it differs from controle (the conveyor text last taken)
// and gives no reading when it equals anterior (the previous cycle's read string).
AvaliacaoTexto avaliarTextoServidor(
    const QString &fornecedor, const QString &texto, const QString &controle, const QString &anterior);

} // namespace TextosEsteira

} // namespace korva::station
