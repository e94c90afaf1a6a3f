#include "VerificarLeitura.h"

#include "DadosCaixa.h"
#include "ExecucaoEstacao.h"
#include "Fornecedor.h"
#include "SepararLeitura.h"

namespace korva::station {

ErroCaixa VerificarLeitura(const ExecucaoEstacao &execucao, DadosCaixa &caixa)
{
    DadosCaixa::Leitura &leitura = caixa.leitura;
    const CamposLeitura campos = SepararLeitura(leitura.FRetorno);
    leitura.FTemperatura = campos.temperatura;
    leitura.FTipoLinha = campos.tipoLinha;

    leitura.FPeso = campos.peso;
    const std::optional<double> gramas = numeroDoCampo(leitura.FPeso);
    leitura.Peso_Gravar = gramas ? emGramas(*gramas / 1000) : 0;
    if (leitura.Peso_Gravar <= 0)
        return Erros::ERROR_0002;

    leitura.FPecas = campos.pecas;
    if (execucao.vEsteira == Fornecedor::Asuan && (leitura.FPecas.isEmpty() || leitura.FPecas == QLatin1String("00")))
        return Erros::ERROR_0010;
    // Pieces that are no number would break every later check: the box is refused instead.
    if (!numeroDoCampo(leitura.FPecas))
        return Erros::ERROR_0010;
    return {};
}

} // namespace korva::station
