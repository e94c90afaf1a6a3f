#include "SepararLote.h"

#include "DadosCaixa.h"
#include "Query.h"

namespace korva::station {

namespace {

// The destination of the order's sales order asks for separation lots.
bool destinoSeparaLotes(const DadosCaixa &caixa)
{
    if (!caixa.ordem.detalhes || caixa.ordem.detalhes->id_ordem_venda.isNull())
        return false;
    db::Query query;
    query << "SELECT d.utiliza_separacao_lote"
          << "  FROM korva_ven.ordem_venda ov"
          << "  JOIN korva_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate"
          << " WHERE ov.id_ordem_venda = :id_ordem_venda";
    query.bind(QStringLiteral("id_ordem_venda"), caixa.ordem.detalhes->id_ordem_venda.toLongLong()).exec();
    return query.next() && query.value(0).toInt() == 1;
}

} // namespace

ErroCaixa SepararLote(const ExecucaoEstacao &, DadosCaixa &caixa, SaidaCiclo &)
{
    if (caixa.leitura.vAmostraColetada == QLatin1String("S"))
        return {};
    // Until the station separates lots, a box that needs its lot is refused rather than recorded without one.
    if (destinoSeparaLotes(caixa))
        return Erros::ERROR_9999_com(QStringLiteral(
            "O destino da O.P exige separação de lotes, que esta estação ainda não faz. Caixa não gravada."));
    return {};
}

} // namespace korva::station
