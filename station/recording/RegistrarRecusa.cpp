#include "RegistrarRecusa.h"

#include "DadosCaixa.h"
#include "ExecucaoEstacao.h"
#include "LeitorCaixa.h"
#include "ProducaoAutomatica.h"
#include "SaidaCiclo.h"

namespace korva::station {

void RegistrarRecusa(
    const ExecucaoEstacao &execucao, const DadosCaixa &caixa, LeitorCaixa &leitor, SaidaCiclo &saida, qint64 &idErro)
{
    if (idErro == 0)
        idErro = ProximoIdProducaoAutomatica();
    GravarProducaoAutomatica(idErro, linhaDeRecusa(caixa, execucao.linha.id_linha_producao));
    // The row is written whatever becomes of the label; a failed label is not the box's outcome.
    if (caixa.imprimeEtiquetaErro(execucao.vImprimiEtiquetaErro) == 1)
        saida.etiquetaErro(caixa, 1, QString::number(idErro), caixa.ordem.idioma_padrao);
    leitor.RespostaRecusa(caixa, caixa.vERRO);
    saida.aguardando();
    saida.recarregarGrade();
}

} // namespace korva::station
