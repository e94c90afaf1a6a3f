#pragma once

#include "FuncoesServidor.h"
#include "TipoCampo.h"

#include <QString>
#include <QVariant>

namespace korva::labels {

// One field of a classic layout with the settings of its record.
struct CampoLayout
{
    QString tipo; // TIPO: "V" and "U" name a data column; anything else is a constant
    QVariant conteudo; // CONTEUDO: the data column's name, or the constant's text
    QVariant formato; // FORMATO: number or date format model
    QVariant tamanho; // TAMANHO: width in a fixed record
    int ordemRegistro = 0; // ORDEM of the record
    int fixo = 0; // FIXO of the record
    int eliminaEspacoVazio = 0; // ELIMINA_ESPACO_VAZIO
};

// TIPO "V" or "U": the field shows a data column.
bool ehColuna(const CampoLayout &campo);
// TIPO "U": hexadecimal Unicode text; the whole label then goes to the printer as one direct text.
bool ehUnicode(const CampoLayout &campo);
// Whether the field gives a column of the label's statement: a constant always; a column field when its data
// column is a number, a date or a text.
bool geraColuna(const CampoLayout &campo, TipoCampo tipoColuna);
// The column's name before the result set tells repeated names apart: "X" + record order, + "UNICODE" for "U".
QString nomeColuna(const CampoLayout &campo);

// The text one field gives for one data row, as the classic layouts' column expressions gave it on the original
// server: numbers and dates through their format model (see ModeloNumero, ModeloData), then by FIXO and
// ELIMINA_ESPACO_VAZIO: a fixed record's field padded or cut to TAMANHO (a number trimmed first), trimmed when
// blanks are to be removed, else as it is. `valor` is the field's data column value (ignored for a constant).
// NULL stays NULL and pads to nothing. Throws korva::Error for a format model or value the server refused,
// and for a fixed field without a width.
TextoServidor MontarColunaCampo(const CampoLayout &campo, const ValorCampo &valor);

} // namespace korva::labels
