#include "CalculaTara.h"

#include "ConsultasOrdem.h"
#include "DadosCaixa.h"
#include "SepararLeitura.h"

namespace korva::station {

void CalculaTara(DadosCaixa &caixa)
{
    DadosCaixa::Ordem &ordem = caixa.ordem;
    ordem.p_pesoCarretilha = 0;
    ordem.p_pesoGancheira = 0;
    ordem.peso_embalagem_externa = 0;
    ordem.tara_embalagem = 0;
    ordem.taraAgregada = 0;
    ordem.peso_embalagem_agregado = 0;
    ordem.p_tara = 0;
    if (!ordem.detalhes)
        return;
    const DetalhesProduto &detalhes = *ordem.detalhes;

    const double pecas = numeroDoCampo(caixa.leitura.FPecas).value_or(0);
    const LinhaTara tara = Consultas::Q_Tara(pecas, detalhes.id_item_tabela_pcp, detalhes.codigo_produto);
    ordem.vUtilizaEmbalagemPlastica = tara.utiliza_embalagem_plastica;
    ordem.peso_embalagem_externa = tara.peso_embalagem;
    ordem.tara_embalagem = tara.tara_embalagem;
    double diferenca = 0;
    if (tara.utiliza_embalagem_plastica == 1) {
        ordem.peso_embalagem_agregado = tara.peso_embalagem_plastica;
        ordem.taraAgregada = ordem.peso_embalagem_externa;
        diferenca = ordem.peso_embalagem_externa - ordem.peso_embalagem_agregado;
    }
    const double programada = tara.tara_embalagem_prg.toDouble();
    ordem.p_tara = (programada > 0 ? programada : tara.TARA_TOTAL) - diferenca;

    if (detalhes.tipo_classificacao == QLatin1String("CCO")) {
        ordem.p_pesoCarretilha
            = detalhes.tara_carretilha > 0 ? detalhes.tara_carretilha : ordem.parametros.tara_carretilha.toDouble();
        if (detalhes.utiliza_gancheira == 1)
            ordem.p_pesoGancheira
                = detalhes.tara_gancheira > 0 ? detalhes.tara_gancheira : ordem.parametros.tara_gancheira.toDouble();
    }
    ordem.p_tara = emGramas(ordem.p_tara + ordem.p_pesoCarretilha + ordem.p_pesoGancheira);
}

} // namespace korva::station
