/*
 * Chooses the print layout id for a box: the order's layout query first, then the product
 * material's layout, and 0 when that layout is marked inactive.
 */
#include "BuscaLayout.h"

#include "ConsultasOrdem.h"
#include "DadosCaixa.h"

namespace korva::station {

double BuscaLayout(const DadosCaixa &caixa)
{
    const DadosCaixa::Ordem &ordem = caixa.ordem;
    // Without product details the order query still runs, with an empty product code and pcp id 0.
    const QString codigo = ordem.detalhes ? ordem.detalhes->codigo_produto : QString();
    if (ordem.Operacao != QLatin1String("RE")) {
        const bool reprocesso
            = ordem.parametros.informar_layout_reprocesso.toInt() == 1 && ordem.Operacao == QLatin1String("RP");
        const qint64 op = ordem.detalhes ? ordem.detalhes->id_tabela_pcp.toLongLong() : 0;
        if (const auto layout = Consultas::Q_Layout_Ordem(reprocesso, codigo, op))
            return layout->first.toDouble();
    }
    const auto layout = Consultas::Q_Layout(caixa.leitura.FCodigoProduto);
    // An absent row gives 0, and so does a non-null activity flag equal to 0; a null flag counts
    // as active and the layout's id is used.
    if (!layout || (!layout->second.isNull() && layout->second.toInt() == 0))
        return 0;
    return layout->first.toDouble();
}

} // namespace korva::station
