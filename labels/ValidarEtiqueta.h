#pragma once

#include "Aliases.h"

#include <QString>
#include <QVariant>

namespace korva::labels {

// The pieces an order item may still put in boxes (Q_ValidarEtiqueta), asked by the station's box checks and by
// the label job's validation alike. Heads that entered the order (every deboning weighing of the order's
// production orders on deboning lines; the carcasses of the order's programming day and company on slaughter
// lines, those of the item whose sales-order destination takes their classification, or, for an item without a
// sales order, every carcass of that day once per internal-market destination) less the pieces already boxed for
// the order: the product's own and its composition's (the largest per-product sum of its component groups plus
// the products composed of its group), each divided by the item's deboning traceability factor and rounded up,
// and the other products of its group, each divided by its own item's factor, to 2 decimals. The result is
// rounded to 2 decimals; 0 when the item or the product is unknown. Throws korva::DatabaseError.
double QUANTIDADE_PC_RESTANTE(const QString &codigoProduto, const QVariant &item, const QString &alias = db::DataBase);

} // namespace korva::labels
