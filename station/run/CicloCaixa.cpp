/*
 * Runs one box at a time on the reading thread. executar clears the box, reads it from the
 * conveyor and sends it through ProcessadorCaixa inside ComBanco. It then answers for a recorded
 * box or records the refusal. iniciar comes before the first box; encerrarComErro is the exit when
 * a cycle fails outright.
 */
#include "CicloCaixa.h"

#include "AguardarBanco.h"
#include "ContextoEstacao.h"
#include "ExecucaoEstacao.h"
#include "Fornecedor.h"
#include "LeitorCaixa.h"
#include "ProcessadorCaixa.h"
#include "RegistrarErroGeral.h"
#include "RegistrarRecusa.h"
#include "SaidaCiclo.h"

#include <QDateTime>

#include <utility>

namespace korva::station {

CicloCaixa::CicloCaixa(const ExecucaoEstacao &execucao, ContextoEstacao &contexto, LeitorCaixa &leitor,
    ProcessadorCaixa &processador, SaidaCiclo &saida)
    : m_execucao(execucao)
    , m_contexto(contexto)
    , m_leitor(leitor)
    , m_processador(processador)
    , m_saida(saida)
{ }

void CicloCaixa::iniciar()
{
    m_saida.aguardando();
    m_FStringAnterior.clear();
    // The millisecond clock is cut to 32 bits for the seed.
    m_aleatorio.seed(quint32(QDateTime::currentMSecsSinceEpoch()));
}

void CicloCaixa::LimparDadosCaixa()
{
    m_caixa = DadosCaixa {};
    m_contexto.vRetornoComPortLeitor.limpar();
    m_contexto.vRetornoComPortBalanca.limpar();
}

void CicloCaixa::executar(std::stop_token parada)
{
    LimparDadosCaixa();
    m_caixa.leitura.FRetorno = m_leitor.LeituraEsteira(parada, m_FStringAnterior, m_caixa, m_saida);
    const bool guardaAnterior = Fornecedor::guardaLeituraAnterior(m_execucao.vEsteira);
    if (!m_caixa.leitura.FRetorno.isEmpty()) {
        m_saida.log(QStringLiteral("Valor Retorno GetValue(PLC) valido: ") + m_caixa.leitura.FRetorno);
        m_saida.processando();
        if (guardaAnterior)
            m_FStringAnterior = m_caixa.leitura.FRetorno;
        // A box is answered as recorded only when processing reports success and leaves no error
        // on it.
        if (processar(parada) && m_caixa.vERRO.vazio())
            caixaGravada();
    }
    // This is checked even when the reading came back empty, so an error set on the box while
    // reading still gets its refusal.
    if (!m_caixa.vERRO.vazio()) {
        if (guardaAnterior)
            m_FStringAnterior = m_caixa.leitura.FRetorno;
        // The refusal's row comes before its label and answer: a lost connection there repeats nothing else.
        qint64 idErro = 0;
        ComBanco(parada, m_saida, [&] { RegistrarRecusa(m_execucao, m_caixa, m_leitor, m_saida, idErro); });
    }
}

bool CicloCaixa::processar(std::stop_token parada)
{
    // The box's checks and recording are one unit of work: lost with its connection, it is done again from the
    // reading.
    const DadosCaixa lida = m_caixa;
    bool primeira = true;
    return ComBanco(parada, m_saida, [&] {
        // std::exchange yields true only on the first run. Only retries restore the box as it was
        // read, which drops whatever a lost attempt changed.
        if (!std::exchange(primeira, false))
            m_caixa = lida;
        return m_processador.VerificarEGravar(m_execucao, m_caixa, m_saida);
    });
}

void CicloCaixa::caixaGravada()
{
    m_leitor.RespostaGravada(m_caixa);
    m_saida.aguardando();
    m_saida.recarregarGrade();
}

void CicloCaixa::encerrarComErro(const QString &mensagem)
{
    m_contexto.vErroThread = true;
    RegistrarErroGeral(m_execucao, m_caixa, mensagem, m_leitor, m_saida);
}

} // namespace korva::station
