#pragma once

#include "Aliases.h"

#include <QDateTime>
#include <QString>

namespace korva::labels {

// What a traced reception item has given so far: the weight received, the weight already boxed from it and what
// is left to produce, with the reception it came in.
struct TRastreioOrigem
{
    double idOrdemRecebimento = 0;
    QDateTime dataRecebimento;
    double idRastreioOrigem = 0;
    double pesoRecepcionado = 0;
    double pesoProduzido = 0;
    double saldoProduzir = 0;
    QString unidadeMedida;
};

// The balance of traced reception item idRastreio, from the boxes that name it as their origin. Zeros and an empty
// unit when the item is unknown, ignored or has no box yet. Throws korva::DatabaseError.
TRastreioOrigem ConsultarRastreioOrigem(double idRastreio, const QString &alias = db::DataBase);

} // namespace korva::labels
