#pragma once

#include "OrdemProducao.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The questions order resolution asks the plant database, on "Data_Base" for the calling thread (the reading
// thread's own connection, inside the box's transaction). Active orders are those whose order and item are 'A'
// and, for a company under production control, whose hours history shows them started. The process filter takes
// every process when the process is 0.
namespace korva::station::Consultas {

// Q_OrdemProducaoDefault: the company's default order first, then the orders of the line programmed for the day,
// by order priority and item production priority. Only active orders with an item for the product ("0": any
// product); the default order must have been started today when the company is under production control.
QList<OrdemCandidata> Q_OrdemProducaoDefault(
    const QString &codigoProduto, qint64 linha, const QVariant &empresa, const QDate &dia, qint64 processo);

// Q_Prioridade_OP: the active orders of the line for the product that the line's current shift may produce, by
// order priority, item production priority and label date (today when it has none).
QList<OrdemCandidata> Q_Prioridade_OP(const QString &codigoProduto, qint64 linha, qint64 processo);

// Q_OrdemProducao: the orders of the IN-list of key 9 that the line's shift may produce, each with its item for
// the product (only its first item unless the line lets the operator choose one), by order priority.
QList<OrdemProducao> Q_OrdemProducao(const QString &codigoProduto, qint64 linha, bool todosItens);

// Q_PreEtiquetaOP: the same for one given order, whatever the shift.
QList<OrdemProducao> Q_PreEtiquetaOP(const QString &codigoProduto, qint64 ordem, bool todosItens);

// Q_DetalhesProduto: the product of that code and origin with the order and, when given, the order item. Empty
// when the order does not exist or the product has no such origin.
std::optional<DetalhesProduto> Q_DetalhesProduto(
    qint64 ordem, const QVariant &item, const QString &codigoProduto, const QString &origem);

// The quantity an order item is produced up to: its quantity increased by its tolerance percent, to the gram.
double quantidadeProduzir(double quantidade, double tolerancia);

// Q_Tara: the product's packaging and the tares of the order item, for the pieces of the box.
LinhaTara Q_Tara(double pecas, const QVariant &item, const QString &codigoProduto);

// Q_Layout_Ordem: the order item's label layout (its reprocessing layout when asked) with whether it is active;
// empty when the item names none. Q_Layout: the layout of the product's material.
std::optional<QPair<QVariant, QVariant>> Q_Layout_Ordem(bool reprocesso, const QString &codigoProduto, qint64 ordem);
std::optional<QPair<QVariant, QVariant>> Q_Layout(const QString &codigoProduto);

} // namespace korva::station::Consultas
