// Second copies of a box label: the box's rows are marked and the copy logged before it prints; a copy that fails
// to print leaves the rows unmarked again but its log row in place.

#include "RegistroCaixa.h"

#include "Query.h"
#include "TGeraEtiquetaTesteira.h"

namespace korva::labels {

namespace {

void marcar(const TGeraEtiquetaTesteira &job, int segundaVia)
{
    db::Query query(job.alias());
    query << "UPDATE korva_pcp.lote_entrada SET segunda_via = :segunda_via WHERE numero_caixa = :numero_caixa";
    query.bind(QStringLiteral("segunda_via"), segundaVia)
        .bind(QStringLiteral("numero_caixa"), job.etiqueta.numeroCaixa)
        .exec();
}

} // namespace

void MarcarSegundaVia(TGeraEtiquetaTesteira &job)
{
    marcar(job, 1);
    const TEtiqueta &e = job.etiqueta;
    db::Query query(job.alias());
    query << "INSERT INTO korva_pcp.segunda_via (id_lote_entrada, id_motivo_segunda_via, estacao)"
          << "VALUES (:id_lote_entrada, :id_motivo_segunda_via, :estacao)";
    query
        .bind(QStringLiteral("id_lote_entrada"),
            e.idLoteEntrada.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : e.idLoteEntrada)
        .bind(QStringLiteral("id_motivo_segunda_via"),
            e.idMotivoSegundaVia.isNull() ? QVariant(QMetaType(QMetaType::LongLong)) : e.idMotivoSegundaVia)
        .bind(QStringLiteral("estacao"), e.nomeTerminal)
        .exec();
}

void DesmarcarSegundaVia(TGeraEtiquetaTesteira &job)
{
    marcar(job, 0);
}

} // namespace korva::labels
