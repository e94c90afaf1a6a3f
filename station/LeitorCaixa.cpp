#include "LeitorCaixa.h"

#include "ConsultasEstacao.h"
#include "Fornecedor.h"
#include "LeitorSerial.h"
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

namespace {

// The entry "TODAS" stands for every line of the user: it runs with the first supplier, in this order, that has
// lines for the user, else as the line says.
QString fornecedorDeTodas(const QString &fornecedor)
{
    for (const QString &candidato : { Fornecedor::Aplipack, Fornecedor::Torfresma, Fornecedor::WRAutomacao })
        if (!Consultas::linhasDoFornecedor(candidato).isEmpty())
            return candidato;
    return fornecedor;
}

bool fornecedorDeEsteira(const QString &fornecedor)
{
    return fornecedor == Fornecedor::Aplipack || fornecedor == Fornecedor::Asuan || fornecedor == Fornecedor::Torfresma
        || fornecedor == Fornecedor::WRAutomacao;
}

} // namespace

std::unique_ptr<LeitorCaixa> criarLeitorFornecedor(TThreadLeitura &thread)
{
    // The supplier of "TODAS" is settled here, while the peripherals are verified, because it picks the reader.
    if (thread.contexto().linhaAtual.ler().value(QStringLiteral("descricao")).toString() == QLatin1String("TODAS"))
        thread.vEsteira = fornecedorDeTodas(thread.vEsteira);
    if (!fornecedorDeEsteira(thread.vEsteira))
        return std::make_unique<LeitorSerial>();
    // The conveyor suppliers' exchanges plug in here, one reader per supplier.
    return std::make_unique<LeitorSemDispositivo>();
}

} // namespace korva::station
