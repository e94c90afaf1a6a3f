#include "ProcessadorCaixa.h"

#include "DadosCaixa.h"
#include "VerificarCaixa.h"

namespace korva::station {

namespace {

class ProcessadorEstacao : public ProcessadorCaixa
{
public:
    bool VerificarEGravar(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida) override
    {
        // A reading the reader refused already carries its error: the cycle records it and goes on.
        if (!caixa.vERRO.vazio())
            return false;
        VerificarCaixa(execucao, caixa, saida);
        if (!caixa.vERRO.vazio())
            return false;
        // Order resolution, lot separation, recording (one transaction) and the label job follow here, each a
        // step of its own over the same box.
        return true;
    }
};

} // namespace

std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixa()
{
    return std::make_unique<ProcessadorEstacao>();
}

} // namespace korva::station
