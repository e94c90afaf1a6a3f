#include "ProcessadorCaixa.h"

#include "Error.h"
#include "TThreadLeitura.h"

#include <QString>

namespace korva::station {

namespace {

class ProcessadorIndisponivel : public ProcessadorCaixa
{
public:
    void VerificarEGravar(TThreadLeitura &thread) override
    {
        // A reading the reader refused already carries its error: the cycle records it and goes on.
        if (!thread.caixa.vERRO.isEmpty())
            return;
        // A box that cannot be checked must not pass silently: this ends the run with an error row.
        throw Error(QStringLiteral("A verificação e a gravação de caixas não estão disponíveis nesta estação."));
    }
};

} // namespace

std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixa(TThreadLeitura &)
{
    return std::make_unique<ProcessadorIndisponivel>();
}

} // namespace korva::station
