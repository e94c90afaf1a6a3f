#include "ProcessadorCaixa.h"

#include "DadosCaixa.h"
#include "Error.h"
#include "GravaCaixa.h"
#include "IdentificarCaixa.h"
#include "InserirCaixa.h"
#include "ResolverOrdem.h"
#include "SaidaCiclo.h"
#include "SepararLote.h"
#include "Transacao.h"
#include "VerificarLeitura.h"
#include "VerificarLimites.h"

#include <QScopeGuard>

#include <optional>

namespace korva::station {

namespace {

class ProcessadorEstacao : public ProcessadorCaixa
{
public:
    ProcessadorEstacao(Sorteio sorteio, bool etiqueta)
        : m_etiqueta(etiqueta)
    {
        m_amostras.sorteio = std::move(sorteio);
    }

    bool VerificarEGravar(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida) override
    {
        // A reading the reader refused already carries its error: the cycle records it and goes on.
        if (!caixa.vERRO.vazio())
            return false;
        if (!gravadaAntesDaQueda(caixa, saida) && !verificarEGravar(execucao, caixa, saida))
            return false;
        // The label job reads the box from its own connection: it runs once the box is committed.
        if (m_etiqueta)
            GravaCaixa(execucao, caixa, saida, 1, caixa.gravacao.numeroCaixa);
        return true;
    }

private:
    // From the identification to the recording, one transaction on the reading thread's connection: a refusal or
    // a failure anywhere leaves nothing of the box behind (pre-label and item rows taken, the order IN-list, the
    // box and its row, its lot and pre-label writes), and a station reading the same pre-label or recording for the
    // same item waits for it. Only a sample refusal keeps the lot and pre-label writes.
    bool verificarEGravar(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida)
    {
        bool gravada = false;
        bool loteMantido = false;
        // What is undone must not be named: an error row never carries the id of a box that is not there.
        const auto desfeita = qScopeGuard([&] {
            if (!gravada)
                caixa.gravacao = {};
            if (!gravada && !loteMantido)
                caixa.lote = {};
        });
        db::Transacao transacao;
        const auto passo = [&](ErroCaixa erro) {
            caixa.vERRO = std::move(erro);
            return caixa.vERRO.vazio();
        };
        if (!passo(IdentificarCaixa(caixa)) || !passo(VerificarLeitura(execucao, caixa))
            || !passo(ResolverOrdem(execucao, caixa)) || !passo(VerificarLimites(caixa)))
            return false;
        // Lot separation comes after the checks and before the recording, inside the same transaction. A box
        // refused there for its sample keeps its place in its lot: the operator takes it off the line, and it
        // is recorded when read again once collected.
        if (!passo(SepararLote(execucao, caixa, saida, m_amostras))) {
            if (caixa.lote.preEtiquetaGravada) {
                transacao.commit();
                loteMantido = true;
            }
            return false;
        }
        if (!passo(InserirCaixa(execucao, caixa, saida)))
            return false;
        try {
            transacao.commit();
        } catch (const CommitIncerto &) {
            // The box's id is known: once the database answers again, it tells whether this commit was kept.
            m_commitIncerto = caixa;
            throw;
        }
        gravada = true;
        return true;
    }

    // The same box again after its COMMIT was lost with the connection: when the server kept it, it goes on as
    // recorded, as it stood at the commit; done again, it would be refused as read twice (ERROR_0005).
    bool gravadaAntesDaQueda(DadosCaixa &caixa, SaidaCiclo &saida)
    {
        if (!m_commitIncerto)
            return false;
        const bool gravada = m_commitIncerto->leitura.FRetorno == caixa.leitura.FRetorno
            && LoteEntradaGravado(qint64(m_commitIncerto->gravacao.vIdLoteEntrada));
        if (gravada) {
            caixa = *m_commitIncerto;
            saida.log(QStringLiteral("Caixa gravada antes da queda da conexão: ") + caixa.gravacao.numeroCaixa);
        }
        m_commitIncerto.reset();
        return gravada;
    }

    // The current lot's sample positions live as long as the run.
    AmostrasLote m_amostras;
    bool m_etiqueta;
    // The box whose COMMIT was lost, until the same box comes again.
    std::optional<DadosCaixa> m_commitIncerto;
};

} // namespace

std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixa()
{
    return criarProcessadorCaixaComSorteio(sorteioDoRelogio());
}

std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixaComSorteio(Sorteio sorteio)
{
    return std::make_unique<ProcessadorEstacao>(std::move(sorteio), true);
}

std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixaSemEtiqueta()
{
    return std::make_unique<ProcessadorEstacao>(sorteioDoRelogio(), false);
}

} // namespace korva::station
