#include "LeitorCaixa.h"

#include "TThreadLeitura.h"

#include <condition_variable>
#include <mutex>

namespace korva::station {

void LeitorCaixa::VerificarPerifericos(TThreadLeitura &) { }
void LeitorCaixa::Aguardando(TThreadLeitura &) { }
void LeitorCaixa::Sincronizar(TThreadLeitura &) { }
void LeitorCaixa::ParadaEstacao(TThreadLeitura &) { }
void LeitorCaixa::DesconectarThread(TThreadLeitura &) { }
void LeitorCaixa::RespostaRecusa(TThreadLeitura &, const QString &) { }
void LeitorCaixa::RespostaErroGeral(TThreadLeitura &, const QString &) { }
void LeitorCaixa::Encerrar(TThreadLeitura &) { }

QString LeitorSemDispositivo::LeituraEsteira(TThreadLeitura &thread)
{
    std::mutex mutex;
    std::condition_variable_any condicao;
    std::unique_lock trava(mutex);
    condicao.wait(trava, thread.parada(), [] { return false; });
    return {};
}

std::unique_ptr<LeitorCaixa> criarLeitorFornecedor(TThreadLeitura &)
{
    // The conveyor suppliers' exchanges and the serial reader and scale plug in here, one reader per supplier.
    return std::make_unique<LeitorSemDispositivo>();
}

} // namespace korva::station
