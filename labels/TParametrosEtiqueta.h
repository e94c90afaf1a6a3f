#pragma once

#include "Aliases.h"
#include "LayoutEtiqueta.h"
#include "TEtiqueta.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace korva::db {
class Query;
}

namespace korva::labels {

// Data type a parameter is bound with; the numbers are the ones the plant's messages have always shown.
enum class TipoDados { Texto = 1, Inteiro = 3, Real = 6, DataHora = 11 };

// One named parameter of a template layout's data SQL.
struct TParametrosEtiqueta
{
    QString nome;
    QVariant valor;
    TipoDados tipoDados = TipoDados::Texto;
};

// The parameters a job offers a template layout, in order; names are matched without regard to letter case and the
// first match wins.
class TParametrosEtiquetaList
{
public:
    int Add(const TParametrosEtiqueta &parametro);
    const TParametrosEtiqueta &Get(int indice) const { return m_itens.at(indice); }
    const TParametrosEtiqueta *GetParam(const QString &ParamName) const;
    const TParametrosEtiqueta &Items(int indice) const { return Get(indice); }
    const TParametrosEtiqueta *Params(const QString &nome) const { return GetParam(nome); }
    int Count() const { return int(m_itens.size()); }

    // Checks that every parameter the SQL declares is offered and binds each with its type. Throws korva::Error
    // with the plant's messages: an undeclared parameter, or a value its type cannot take. Returns each parameter
    // once (letter case aside), spelt as first written, with the value it was bound to.
    QList<QPair<QString, QVariant>> VerificarVincular(db::Query &consulta, const QString &sql, double idLayout) const;

    // Prints every row of the layout's data SQL through its template (see ImprimirLayoutZPL.cpp); every statement
    // runs on the job's database name.
    bool ImprimirLayoutZPL(const QString &portaImpressora, const QString &sqlFixa, double idLayout,
        const QString &resolucao = {}, const QString &alias = db::DataBase) const;
    // The same with the layout's header already read (a label job reads it to choose its path).
    bool ImprimirLayoutZPL(const QString &portaImpressora, const QString &sqlFixa,
        const std::optional<CabecalhoLayout> &layout, double idLayout, const QString &resolucao,
        const QString &alias) const;

private:
    QList<TParametrosEtiqueta> m_itens;
};

// What the job adds to its record for the named parameters.
struct ContextoParametros
{
    // Labels an internal-label job asked for (its layout receives them); 0 for other jobs.
    int quantidadeEtiquetasInternas = 0;
    // The job's database name: the parameters looked up in the database are read there.
    QString alias = db::DataBase;
};

// The named parameters for a template layout whose SQL declares `declarados`: one record per name of the fixed
// table present among them, in the table's order, then the job's additional parameters.
TParametrosEtiquetaList ParametrosModelo(
    const TEtiqueta &etiqueta, const ContextoParametros &contexto, const QStringList &declarados);

// The named parameters for a classic layout's data SQL: the value and type of each declared name the table offers
// classic layouts; other names are left out.
TParametrosEtiquetaList ParametrosClassico(
    const TEtiqueta &etiqueta, const QStringList &declarados, const QString &alias = db::DataBase);

// A layout id as the plant's messages show it ("12", not "12.0").
QString textoId(double id);

} // namespace korva::labels
