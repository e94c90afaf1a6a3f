/*
 * Records a cycle broken by an unexpected failure. It logs the message, marks the box ERROR_9999
 * and answers the conveyor with that code's text plus the message. It then writes an error row and
 * reloads the grid.
 */
#include "RegistrarErroGeral.h"

#include "CatalogoErros.h"
#include "DadosCaixa.h"
#include "Error.h"
#include "ExecucaoEstacao.h"
#include "LeitorCaixa.h"
#include "ProducaoAutomatica.h"
#include "SaidaCiclo.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcErroGeral, "korva.station.cycle")

namespace korva::station {

void RegistrarErroGeral(
    const ExecucaoEstacao &execucao, DadosCaixa &caixa, const QString &mensagem, LeitorCaixa &leitor, SaidaCiclo &saida)
{
    saida.log(mensagem);
    caixa.vERRO = Erros::ERROR_9999;
    // The answer and the row each sit in their own try, so a failed answer still lets the row be
    // attempted.
    try {
        leitor.RespostaErroGeral(caixa, Erros::ERROR_9999_com(mensagem).texto);
    } catch (const std::exception &erro) {
        saida.log(messageOf(erro));
    }
    try {
        GravarProducaoAutomatica(
            ProximoIdProducaoAutomatica(), linhaDeErroGeral(caixa, mensagem, execucao.linha.id_linha_producao));
    } catch (const std::exception &erro) {
        qCWarning(lcErroGeral).noquote() << "error row not recorded:" << messageOf(erro);
        saida.log(messageOf(erro));
    }
    saida.recarregarGrade();
}

} // namespace korva::station
