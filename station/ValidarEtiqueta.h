#pragma once

#include <QString>
#include <QVariant>

namespace korva::station {

// The pieces an order item may still put in boxes (Q_ValidarEtiqueta): the heads that entered its order (the
// deboning weighings of the order's production orders on deboning lines whose product is a raw material of the
// product's family, and the carcasses of the slaughter lots of the order's programming day and company weighed on
// slaughter lines for the item) less the pieces already boxed for the order (the product's own, those of the
// other products of its group, and those of its composition groups, each divided by the item's deboning
// traceability factor and rounded up), to 2 decimals. 0 when the item is unknown.
double QUANTIDADE_PC_RESTANTE(const QString &codigoProduto, const QVariant &item);

} // namespace korva::station
