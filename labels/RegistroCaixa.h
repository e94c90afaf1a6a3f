#pragma once

#include <QString>
#include <QVariant>

// The steps that record a labelled box in the plant database and undo that record when its label fails. Each runs
// on the job's own thread and connection (its alias); the job calls them through EtapasOpcionais.
namespace korva::labels {

class TGeraEtiquetaTesteira;
struct TEtiqueta;

// Records the current label's box, in one unit of work: its lot entry, the earlier lot it reprocesses, its internal
// labels and its automatic-production row. On failure nothing of it is kept, the operator is told, the box's
// reason ("05-") is left in lote_entrada_nao_impressa and the job ends.
void GerarLoteEntrada(TGeraEtiquetaTesteira &job);
// The automatic-production row's reading of the box: the pre-label reading, "%", the pieces ("00"), "%" and the net
// weight in grams followed by "g".
QString StringPlcEtiqueta(const TEtiqueta &etiqueta);

// Undoes what the current label's registration did (shelf slot, box, reprocessed lot) in one unit of work; the box's
// deletion leaves its reason with the server. Database errors reach the caller.
void CancelarImpressao(TGeraEtiquetaTesteira &job, const QString &motivo);

// Places the box in a free shelf slot; false when that failed and the box was cancelled ("01-").
bool AtualizarPrateleira(TGeraEtiquetaTesteira &job);

// A second copy: marks the box's rows and logs the copy (together) before printing; unmarks them after a failed print
// (the log row stays).
void MarcarSegundaVia(TGeraEtiquetaTesteira &job);
void DesmarcarSegundaVia(TGeraEtiquetaTesteira &job);

// The pieces of each slaughter lot in the box, once per job (the first label's box), all or none; on failure the box
// is cancelled ("06-") and the job ends.
void AtualizarLoteAbate(TGeraEtiquetaTesteira &job);
// Marks the job's carcasses as printed, or their second copy.
void AtualizarRegistroAbate(TGeraEtiquetaTesteira &job);

} // namespace korva::labels
