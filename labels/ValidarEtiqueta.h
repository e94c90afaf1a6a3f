#pragma once

#include "Aliases.h"

#include <QString>
#include <QVariant>

namespace korva::labels {

// The deboning weighings that count as heads in the piece balance: the station's box check counts only those of
// the raw material of the product's group, the label job's validation every one of them.
enum class PesagensDesossa { MateriaPrimaDoGrupo, Todas };

// The pieces an order item may still put in boxes (Q_ValidarEtiqueta), asked by the station's box checks and by
// the label job's validation alike. Heads that entered the order (the deboning weighings of the order's
// production orders on deboning lines, as `pesagens` says; the carcasses of the order's programming day and
// company on slaughter lines, those of the item whose sales-order destination takes their classification, or, for
// an item without a sales order, every carcass of that day once per internal-market destination) less the pieces
// already boxed for the order: the product's own and its composition's (the largest per-product sum of its
// component groups plus the products composed of its group), each divided by the item's deboning traceability
// factor and rounded up, and the other products of its group, each divided by its own item's factor, to 2
// decimals. The result is rounded to 2 decimals; 0 when the item or the product is unknown, and 0 (no piece
// allowed) when the item has no factor or a factor that is not above 0. Throws korva::DatabaseError.
double QUANTIDADE_PC_RESTANTE(
    const QString &codigoProduto, const QVariant &item, PesagensDesossa pesagens, const QString &alias = db::DataBase);

} // namespace korva::labels
