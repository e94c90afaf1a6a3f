// Undoing the registration of a box whose label was not printed, with the reason the server keeps.

#include "RegistroCaixa.h"

#include "CommonRoutines.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "Transacao.h"

namespace korva::labels {

namespace {

void definirVariavel(const QString &alias, const QString &nome, const QString &valor)
{
    db::Query query(alias);
    query << "SELECT pkg_lote_entrada_set(:nome, :valor) AS ok FROM dual";
    query.bind(QStringLiteral("nome"), nome).bind(QStringLiteral("valor"), valor).exec();
}

void liberarPrateleira(const QVariant &caixa, const QString &alias)
{
    db::Query query(alias);
    query << "UPDATE korva_pcp.item_prateleira SET id_lote_entrada = NULL WHERE id_lote_entrada = :id_lote_entrada";
    query.bind(QStringLiteral("id_lote_entrada"), caixa).exec();
}

// The server records the deleted box with the reason while v_cancelando_impressao is 1.
void excluirCaixa(const QVariant &caixa, const QString &motivo, const QString &alias)
{
    definirVariavel(alias, QStringLiteral("v_cancelando_impressao"), QStringLiteral("1"));
    definirVariavel(alias, QStringLiteral("v_motivo_nao_impressao"), motivo);
    db::Query query(alias);
    query << "DELETE FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id_lote_entrada";
    query.bind(QStringLiteral("id_lote_entrada"), caixa).exec();
    definirVariavel(alias, QStringLiteral("v_cancelando_impressao"), QStringLiteral("0"));
}

// The earlier lot returns to stock: its flags go back and today's newest entry of its account is removed.
void desfazerReprocessamento(const QVariant &anterior, const QString &alias)
{
    db::Query lote(alias);
    lote << "UPDATE korva_pcp.lote_entrada SET reprocessamento = 0, cancelado = 0"
         << " WHERE id_lote_entrada = :id_lote_anterior";
    lote.bind(QStringLiteral("id_lote_anterior"), anterior).exec();

    const QDateTime inicio = db::DataServidor(alias).date().startOfDay();
    db::Query conta(alias);
    conta << "DELETE FROM korva_pcp.conta_corrente_lote"
          << " WHERE id_conta_corrente_lote = (SELECT MAX(c.id_conta_corrente_lote)"
          << "                                   FROM korva_pcp.conta_corrente_lote c"
          << "                                  WHERE c.id_lote_entrada = :id_lote_anterior"
          << "                                    AND c.data_criacao BETWEEN :inicio AND :fim)";
    conta.bind(QStringLiteral("id_lote_anterior"), anterior)
        .bind(QStringLiteral("inicio"), inicio)
        // 0.99999 of a day after its start.
        .bind(QStringLiteral("fim"), inicio.addMSecs(86399136))
        .exec();
}

} // namespace

void CancelarImpressao(TGeraEtiquetaTesteira &job, const QString &motivo)
{
    const TEtiqueta &e = job.etiqueta;
    const QString alias = job.alias();
    // Only a box this job registered is removed; one it merely relabels keeps its slot.
    const QVariant caixa = e.idLoteEntradaGerado;
    const bool prateleira = e.atualizaPrateleira && !caixa.isNull();
    const bool lote = e.geraLoteEntrada && !caixa.isNull();
    const bool reprocessamento = job.reprocessamentoGravado;
    if (!prateleira && !lote && !reprocessamento)
        return;
    try {
        db::Transacao transacao(alias);
        if (prateleira)
            liberarPrateleira(caixa, alias);
        if (lote)
            excluirCaixa(caixa, motivo, alias);
        if (reprocessamento)
            desfazerReprocessamento(e.idLoteAnteriorRep, alias);
        transacao.commit();
    } catch (...) {
        // A rolled-back PostgreSQL transaction takes the variable back with it; a SQLite plant keeps it apart.
        try {
            definirVariavel(alias, QStringLiteral("v_cancelando_impressao"), QStringLiteral("0"));
        } catch (...) { }
        throw;
    }
    job.reprocessamentoGravado = false;
}

} // namespace korva::labels
