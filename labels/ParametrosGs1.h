#pragma once

#include "Aliases.h"
#include "Gs1.h"
#include "TEtiqueta.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace korva::labels {

// A GS1 parameter of a template layout's data SQL: "GS1_" followed by identifiers joined by "_" (":GS1_01_3103_11")
// is the ^BC field data of those elements in that order; "GS1_TEXTO_" followed by them is the human-readable line.
struct PedidoGs1
{
    QStringList ias;
    bool texto = false;
};

// The request a parameter name makes (any letter case); nullopt when the name is not a GS1 parameter ("GS1_" and
// identifiers of digits only).
std::optional<PedidoGs1> PedidoGs1DoNome(const QString &nome);

// What a box gives its GS1 elements.
struct CaixaGs1
{
    QString gtin;
    long double pesoLiquido = 0;
    long double pesoBruto = 0;
    QDate producao;
    QDate embalagem;
    QDate validade;
    QString lote;
    QString numeroCaixa;
    QString prefixoEmpresa;
    int extensaoSscc = 0;
    // Today: the century window of the dates.
    QDate hoje;
};

// The elements of a request, each built and checked; throws ErroGs1 for the first that cannot be printed.
QList<ElementoGs1> ElementosGs1(const QStringList &ias, const CaixaGs1 &caixa);

// The parameter's value: the field data or the human-readable line of its elements.
QString ValorGs1(const PedidoGs1 &pedido, const CaixaGs1 &caixa);

// The box's values: as the plant recorded the box when it has (its product's GTIN, net weight, dates and lot), else
// from the job and its product's GTIN; the gross weight and number from the job; for an SSCC, the company's GS1
// prefix and extension digit (of `empresa`, the line's company).
CaixaGs1 CaixaGs1DaEtiqueta(const TEtiqueta &etiqueta, const QList<PedidoGs1> &pedidos,
    const std::function<QVariant()> &empresa, const QString &alias = db::DataBase);

} // namespace korva::labels
