#pragma once

#include <memory>

namespace korva::station {

class TThreadLeitura;

// Checks the box the reading thread has just read and records it, or leaves the reason it was refused in the
// box's error. Runs on the reading thread; a recorded box ends with TThreadLeitura::caixaConcluida().
class ProcessadorCaixa
{
public:
    virtual ~ProcessadorCaixa() = default;
    virtual void VerificarEGravar(TThreadLeitura &thread) = 0;
};

// The station's box checks and recording.
std::unique_ptr<ProcessadorCaixa> criarProcessadorCaixa(TThreadLeitura &thread);

} // namespace korva::station
