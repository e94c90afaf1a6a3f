#pragma once

#include <QString>

#include <optional>

namespace korva::station {

// The fields of a read string, cut at their fixed positions (1-based): product code 1-9, pre-label 10-19,
// temperature marker 20, line-type marker 21, pieces 23-24, weight in grams from 26 on followed by "g". A string
// too short for a field leaves it empty.
struct CamposLeitura
{
    QString codigoProduto;
    QString preEtiqueta;
    QString temperatura;
    QString tipoLinha;
    QString pecas;
    // The weight in grams with its first "g" removed.
    QString peso;
};

CamposLeitura SepararLeitura(const QString &leitura);

// A field read as a number the way the station reads them (blanks around it, the locale's decimal separator);
// empty when it is not one.
std::optional<double> numeroDoCampo(const QString &campo);
// The same, for a field that must hold a whole number.
std::optional<qint64> inteiroDoCampo(const QString &campo);

// x brought to 3 decimals, halves away from zero: weights and tares are kept to the gram.
double emGramas(double quilos);

} // namespace korva::station
