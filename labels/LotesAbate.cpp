// Slaughter lots of a labelled box: the pieces each lot put in the box, and the carcass registry's printed and
// second-copy marks.

#include "RegistroCaixa.h"

#include "CommonRoutines.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "Transacao.h"

namespace korva::labels {

namespace {

// Adds the lot's pieces to the box's row of that lot, or makes the row. The sequence value is taken either way.
void somarPecas(const TLoteAbate &lote, const QVariant &caixa, const QString &alias)
{
    const qint64 id = qint64(db::ProximoValorSequence(QStringLiteral("KORVA_PCP.SQ_LOTE_ENTRADA_LOTE_ABATE"), alias));
    db::Query somar(alias);
    somar << "UPDATE korva_pcp.lote_entrada_lote_abate SET quantidade_peca = quantidade_peca + :quantidade_peca"
          << " WHERE id_lote_entrada = :id_lote_entrada AND id_lote_abate = :id_lote_abate";
    somar.bind(QStringLiteral("quantidade_peca"), lote.quantidadePeca)
        .bind(QStringLiteral("id_lote_entrada"), caixa)
        .bind(QStringLiteral("id_lote_abate"), lote.idLoteAbate)
        .exec();
    if (somar.rowsAffected() > 0)
        return;
    db::Query inserir(alias);
    inserir << "INSERT INTO korva_pcp.lote_entrada_lote_abate"
            << "       (quantidade_peca, id_lote_entrada_lote_abate, id_lote_entrada, id_lote_abate)"
            << "VALUES (:quantidade_peca, :id_lote_entrada_lote_abate, :id_lote_entrada, :id_lote_abate)";
    inserir.bind(QStringLiteral("quantidade_peca"), lote.quantidadePeca)
        .bind(QStringLiteral("id_lote_entrada_lote_abate"), id)
        .bind(QStringLiteral("id_lote_entrada"), caixa)
        .bind(QStringLiteral("id_lote_abate"), lote.idLoteAbate)
        .exec();
}

// The registry rows of the job's carcasses: the badge's first four characters, the slaughter day, the company.
QString filtroCarcacas()
{
    return QStringLiteral(" WHERE SUBSTR(cracha, 1, 4) = :cracha AND data_abate >= :dia AND data_abate < :dia_seguinte"
                          "   AND codigo_empresa = :codigo_empresa");
}

void vincularCarcacas(db::Query &query, const TEtiqueta &e)
{
    const QDateTime dia = db::Query::toDateTime(e.dataAbate).date().startOfDay();
    query.bind(QStringLiteral("cracha"), e.cracha.left(4))
        .bind(QStringLiteral("dia"), dia.isValid() ? QVariant(dia) : QVariant(QMetaType(QMetaType::QDateTime)))
        .bind(QStringLiteral("dia_seguinte"),
            dia.isValid() ? QVariant(dia.addDays(1)) : QVariant(QMetaType(QMetaType::QDateTime)))
        .bind(QStringLiteral("codigo_empresa"), e.codigoEmpresa);
}

} // namespace

void AtualizarLoteAbate(TGeraEtiquetaTesteira &job)
{
    if (!job.validouEtq)
        return;
    TEtiqueta &e = job.etiqueta;
    // The first label of the job takes the whole list: later labels find it empty.
    try {
        // All the lots' counts or none: the cancellation deletes the box, not the counts already added.
        db::Transacao transacao(job.alias());
        while (!e.listaLoteAbate.isEmpty()) {
            somarPecas(e.listaLoteAbate.first(), e.idLoteEntradaGerado, job.alias());
            e.listaLoteAbate.removeFirst();
        }
        transacao.commit();
    } catch (const std::exception &erro) {
        const QString mensagem = messageOf(erro);
        e.listaLoteAbate.clear();
        job.relatar(QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r") + mensagem, 12);
        job.CancelarImpressao(QStringLiteral("06-") + mensagem);
        throw AbortoEtiqueta();
    }
}

void AtualizarRegistroAbate(TGeraEtiquetaTesteira &job)
{
    const TEtiqueta &e = job.etiqueta;
    const QString alias = job.alias();
    if (e.seta2ViaImpressa) {
        db::Query segunda(alias);
        segunda << "UPDATE korva_pec.registro_abate SET segunda_via = 1, usuario_segunda_via = TRIM(usuario_banco())"
                << filtroCarcacas() << "   AND COALESCE(imprimiu, 0) = 1";
        vincularCarcacas(segunda, e);
        segunda.exec();
        if (segunda.rowsAffected() > 0)
            return;
    }
    db::Query impressas(alias);
    impressas << "UPDATE korva_pec.registro_abate SET imprimiu = 1" << filtroCarcacas();
    vincularCarcacas(impressas, e);
    impressas.exec();
}

} // namespace korva::labels
