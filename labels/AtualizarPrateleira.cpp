// Placing a labelled box on a shelf. Slots are taken by the box's id, never by its number (several boxes share
// "ISENTO" or a reprinted number), once per box, and only while still free: stations sharing a plant server may pick
// the same slot at once, and the one that finds it taken picks again.

#include "RegistroCaixa.h"

#include "Error.h"
#include "MensagemEtiqueta.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"

namespace korva::labels {

namespace {

// More picks than this means slots keep changing hands faster than boxes arrive: the box is not placed.
constexpr int tentativasMaximas = 100;

// The label's own box: the one it registered, else the job's box. A number alone names no box ("ISENTO" and
// reprinted numbers are shared by many), so a label without an id takes no slot.
QVariant caixaDaEtiqueta(const TEtiqueta &e)
{
    if (!e.idLoteEntradaGerado.isNull() && e.idLoteEntradaGerado.isValid())
        return e.idLoteEntradaGerado;
    if (!e.idLoteEntrada.isNull() && e.idLoteEntrada.isValid())
        return e.idLoteEntrada;
    return {};
}

// Whether the box's row exists and holds no slot yet: every further label of a relabel or second copy of the same
// box leaves the shelves as they are.
bool caixaSemItem(const QVariant &caixa, const QString &alias)
{
    db::Query query(alias);
    query << "SELECT COUNT(*) FROM korva_pcp.lote_entrada l WHERE l.id_lote_entrada = :id_lote_entrada"
          << "   AND NOT EXISTS (SELECT 1 FROM korva_pcp.item_prateleira i"
          << "                    WHERE i.id_lote_entrada = l.id_lote_entrada)";
    query.bind(QStringLiteral("id_lote_entrada"), caixa).exec();
    return query.next() && query.value(0).toLongLong() > 0;
}

// The shelves of the kind: "P" those of the product, "A" the loose ones.
QString prateleiras(const QString &tipo)
{
    return tipo == QLatin1String("P") ? QStringLiteral("p.sequencial_produto = :sequencial_produto")
                                      : QStringLiteral("p.sequencial_produto IS NULL");
}

void vincularProduto(db::Query &query, const QString &tipo, double sequencialProduto)
{
    if (tipo == QLatin1String("P"))
        query.bind(QStringLiteral("sequencial_produto"), qint64(sequencialProduto));
}

// Full shelves (some shelf's last slot is taken) fill their lowest free slots; otherwise the next level up from
// the highest taken one across the shelves (the lowest level while nothing is taken yet).
QVariant escolherItem(const QString &tipo, double sequencialProduto, const QString &alias)
{
    db::Query cheias(alias);
    cheias << "SELECT COUNT(*) FROM korva_pcp.prateleira p"
           << "  JOIN korva_pcp.item_prateleira i ON i.numero_prateleira = p.numero_prateleira"
           << " WHERE " + prateleiras(tipo) << "   AND i.id_lote_entrada IS NOT NULL"
           << "   AND i.id_item_prateleira = (SELECT MAX(u.id_item_prateleira) FROM korva_pcp.item_prateleira u"
           << "                                WHERE u.numero_prateleira = p.numero_prateleira)";
    vincularProduto(cheias, tipo, sequencialProduto);
    cheias.exec();
    const bool cheia = cheias.next() && cheias.value(0).toLongLong() > 0;
    cheias.clear();

    db::Query item(alias);
    item << "SELECT i.id_item_prateleira FROM korva_pcp.prateleira p"
         << "  JOIN korva_pcp.item_prateleira i ON i.numero_prateleira = p.numero_prateleira"
         << " WHERE " + prateleiras(tipo) << "   AND i.id_lote_entrada IS NULL";
    if (cheia) {
        item << "   AND i.ordem = (SELECT MIN(l.ordem) FROM korva_pcp.item_prateleira l"
             << "                   WHERE l.numero_prateleira = i.numero_prateleira AND l.id_lote_entrada IS NULL)";
    } else {
        item << "   AND i.ordem = COALESCE((SELECT MAX(o.ordem) + 1 FROM korva_pcp.prateleira q"
             << "                             JOIN korva_pcp.item_prateleira o ON o.numero_prateleira = "
                "q.numero_prateleira"
             << "                            WHERE "
                + prateleiras(tipo).replace(QLatin1String("p."), QLatin1String("q."))
             << "                              AND o.id_lote_entrada IS NOT NULL),"
             << "                          (SELECT MIN(o.ordem) FROM korva_pcp.prateleira q"
             << "                             JOIN korva_pcp.item_prateleira o ON o.numero_prateleira = "
                "q.numero_prateleira"
             << "                            WHERE "
                + prateleiras(tipo).replace(QLatin1String("p."), QLatin1String("q."))
             << "))";
    }
    item << " ORDER BY p.corredor, p.numero_prateleira, i.id_item_prateleira LIMIT 1";
    vincularProduto(item, tipo, sequencialProduto);
    item.exec();
    return item.next() ? item.value(0) : QVariant();
}

// Whether the kind has any free slot at all. The pick reads the shelves in two statements, so a slot another station
// takes between them can make the pick come back empty while free slots remain.
bool haItemLivre(const QString &tipo, double sequencialProduto, const QString &alias)
{
    db::Query livres(alias);
    livres << "SELECT COUNT(*) FROM korva_pcp.prateleira p"
           << "  JOIN korva_pcp.item_prateleira i ON i.numero_prateleira = p.numero_prateleira"
           << " WHERE " + prateleiras(tipo) << "   AND i.id_lote_entrada IS NULL";
    vincularProduto(livres, tipo, sequencialProduto);
    livres.exec();
    return livres.next() && livres.value(0).toLongLong() > 0;
}

// Takes the slot for the box unless another station took it first.
bool tomarItem(const QVariant &item, const QVariant &caixa, const QString &alias)
{
    db::Query query(alias);
    query << "UPDATE korva_pcp.item_prateleira SET id_lote_entrada = :id_lote_entrada"
          << " WHERE id_item_prateleira = :id_item_prateleira AND id_lote_entrada IS NULL";
    query.bind(QStringLiteral("id_lote_entrada"), caixa).bind(QStringLiteral("id_item_prateleira"), item).exec();
    return query.rowsAffected() == 1;
}

void colocarNaPrateleira(TGeraEtiquetaTesteira &job)
{
    const TEtiqueta &e = job.etiqueta;
    const QString &tipo = e.tipoPrateleira;
    if (tipo != QLatin1String("P") && tipo != QLatin1String("A"))
        return;
    const QString alias = job.alias();
    const QVariant caixa = caixaDaEtiqueta(e);
    if (caixa.isNull() || !caixa.isValid() || !caixaSemItem(caixa, alias))
        return;
    for (int tentativa = 0; tentativa < tentativasMaximas; ++tentativa) {
        const QVariant item = escolherItem(tipo, e.sequencialProduto, alias);
        if (item.isNull() || !item.isValid()) {
            // No free slot: the box stays off the shelves.
            if (!haItemLivre(tipo, e.sequencialProduto, alias))
                return;
            qCInfo(lcLabels) << "the shelves changed while a slot was picked; picking again";
            continue;
        }
        if (tomarItem(item, caixa, alias))
            return;
        qCInfo(lcLabels) << "shelf slot" << item.toLongLong() << "taken by another station; picking again";
    }
    throw Error(QStringLiteral("Nenhum item de prateleira livre pôde ser reservado."));
}

} // namespace

bool AtualizarPrateleira(TGeraEtiquetaTesteira &job)
{
    if (!job.validouEtq || !job.etiqueta.atualizaPrateleira)
        return true;
    try {
        colocarNaPrateleira(job);
        return true;
    } catch (const std::exception &erro) {
        job.CancelarImpressao(QStringLiteral("01-") + messageOf(erro));
        return false;
    }
}

} // namespace korva::labels
