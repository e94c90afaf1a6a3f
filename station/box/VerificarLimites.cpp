#include "VerificarLimites.h"

#include "DadosCaixa.h"
#include "SepararLeitura.h"
#include "ValidarEtiqueta.h"

namespace korva::station {

ErroCaixa VerificarLimites(DadosCaixa &caixa)
{
    DadosCaixa::Leitura &leitura = caixa.leitura;
    const DadosCaixa::Ordem &ordem = caixa.ordem;
    DadosCaixa::Verificacao &verificacao = caixa.verificacao;
    const double pecas = numeroDoCampo(leitura.FPecas).value_or(0);
    if (pecas < ordem.peca_minima)
        return Erros::ERROR_0011;
    if (pecas > ordem.peca_maxima)
        return Erros::ERROR_0012;

    leitura.Peso_Gravar = emGramas(leitura.Peso_Gravar - ordem.p_tara);
    const DetalhesProduto *detalhes = ordem.detalhes ? &*ordem.detalhes : nullptr;
    const bool pesoPadrao = detalhes && detalhes->permite_peso_padrao == 1;
    if (pesoPadrao && detalhes->tipo_peso_padrao == QLatin1String("A")) {
        leitura.Peso_Gravar = detalhes->peso_liquido;
    } else if (pesoPadrao && detalhes->tipo_peso_padrao == QLatin1String("V")) {
        verificacao.vPesoPadraoReal = leitura.Peso_Gravar;
        verificacao.pesopadraoMinimo = emGramas(detalhes->peso_liquido - detalhes->variacao_peso_padrao_minimo);
        verificacao.pesopadraoMaximo = emGramas(detalhes->peso_liquido + detalhes->variacao_peso_padrao_maximo);
        if (leitura.Peso_Gravar < verificacao.pesopadraoMinimo || leitura.Peso_Gravar > verificacao.pesopadraoMaximo)
            return Erros::ERROR_0015;
        leitura.Peso_Gravar = detalhes->peso_liquido;
    } else if (leitura.Peso_Gravar < ordem.peso_minimo) {
        return Erros::ERROR_0008;
    } else if (leitura.Peso_Gravar > ordem.peso_maximo) {
        return Erros::ERROR_0009;
    }

    if (!leitura.FCodigoProduto.trimmed().isEmpty() && ordem.utilizaControlePC && detalhes
        && labels::QUANTIDADE_PC_RESTANTE(leitura.FCodigoProduto.trimmed(), detalhes->id_item_tabela_pcp,
               labels::PesagensDesossa::MateriaPrimaDoGrupo)
            < pecas)
        return Erros::ERROR_0017;
    return {};
}

} // namespace korva::station
