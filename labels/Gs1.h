#pragma once

#include "Error.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace korva::labels {

// One GS1 element: an application identifier and its data, as the GS1 General Specifications define them.
struct ElementoGs1
{
    QString ia;
    QString dados;
    bool operator==(const ElementoGs1 &) const = default;
};

// Variable-length data (lot 10, serial 21): an element after it needs the FNC1 separator.
bool IaGs1Variavel(const QString &ia);

// A GS1 element that cannot be printed: the identifier and why, in the operator's words.
class ErroGs1 : public Error
{
public:
    ErroGs1(QString ia, QString motivo);
    const QString &ia() const noexcept { return m_ia; }
    const QString &motivo() const noexcept { return m_motivo; }

private:
    QString m_ia;
    QString m_motivo;
};

// The check digit of a GS1 key (GTIN, SSCC) for the digits before it: weights 3 and 1 from the right, mod 10.
// -1 when the text is empty or holds anything but digits.
int DigitoVerificadorGs1(QStringView digitos);

// Why the element's data breaks its identifier's rules (length, digits, check digit, a real date where the day
// may be 00, GS1's 82 characters); empty when it keeps them. The identifiers a box label can carry: SSCC (00), GTIN
// (01), lot (10), production, packing, best-before and expiry dates (11, 13, 15, 17), serial (21), net and gross
// weight in kilograms with 2 or 3 decimals (3102, 3103, 3302, 3303); any other is refused.
QString MotivoGs1(const ElementoGs1 &elemento);

// Why the elements cannot share one GS1-128 symbol (an identifier twice, more than 48 data characters, an element
// that breaks its rules, as in MotivoGs1); throws ErroGs1 naming the identifier.
void ValidarSimboloGs1(const QList<ElementoGs1> &elementos);

// The data of one identifier built from a box's values; each throws ErroGs1 when the value cannot be encoded.
// A GTIN-8, -12 or -13 is padded to 14 digits; its check digit must be right.
QString DadosGtin(const QString &gtin);
// Kilograms with 2 or 3 decimals in six digits, rounded to the nearest.
QString DadosPeso(const QString &ia, long double quilos);
// YYMMDD; the date must lie in the century window around `hoje` that GS1 readers apply (49 years back, 50 ahead).
QString DadosData(const QString &ia, const QDate &data, const QDate &hoje);
// Lot (10) or serial (21): 1 to 20 of GS1's 82 characters.
QString DadosTexto(const QString &ia, const QString &texto);
// SSCC: extension digit, company prefix, the serial reference right-aligned with zeros, check digit.
QString DadosSscc(int extensao, const QString &prefixoEmpresa, const QString &referenciaSerial);

// The elements as ZPL ^BC field data (mode N): subset C started with ">;", FNC1 ">8" first and after each
// variable-length element that is not the last, subset B (">6") for what is not a digit pair and back to C
// (">5") for runs of digits.
QString CampoBCGs1(const QList<ElementoGs1> &elementos);
// "(01)07891234567895(3103)012345..." for the line under the barcode.
QString TextoLegivelGs1(const QList<ElementoGs1> &elementos);
// What a scanner transmits after the symbology identifier "]C1": identifiers and data, with the GS character
// (29) where the symbol has an FNC1 separator.
QString DadosTransmitidosGs1(const QList<ElementoGs1> &elementos);

} // namespace korva::labels
