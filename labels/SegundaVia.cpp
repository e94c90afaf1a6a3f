// Second copies of a box label: the box's rows are marked and the copy logged before it prints; a copy that fails
// to print leaves the rows unmarked again but its log row in place.

#include "RegistroCaixa.h"

#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "Transacao.h"

namespace korva::labels {

namespace {

// The copy's box by its id: its number may be shared ("ISENTO", reprinted numbers) by boxes the copy is not of.
void marcar(const TGeraEtiquetaTesteira &job, int segundaVia)
{
    const QVariant &caixa = job.etiqueta.idLoteEntrada;
    if (caixa.isNull() || !caixa.isValid())
        return;
    db::Query query(job.alias());
    query << "UPDATE korva_pcp.lote_entrada SET segunda_via = :segunda_via WHERE id_lote_entrada = :id_lote_entrada";
    query.bind(QStringLiteral("segunda_via"), segundaVia).bind(QStringLiteral("id_lote_entrada"), caixa).exec();
}

} // namespace

void MarcarSegundaVia(TGeraEtiquetaTesteira &job)
{
    // A mark without its log row (or the reverse) would say a copy was made that nobody can account for.
    db::Transacao transacao(job.alias());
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
    transacao.commit();
}

void DesmarcarSegundaVia(TGeraEtiquetaTesteira &job)
{
    marcar(job, 0);
}

} // namespace korva::labels
