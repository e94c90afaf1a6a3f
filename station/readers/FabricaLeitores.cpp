/*
 * Picks the box reader for the run's supplier: the serial reader for a station without a conveyor
 * supplier, else the reader of that supplier. For the line TODAS it first rewrites
 * execucao.vEsteira to the supplier it settles on, so the rest of the run sees that supplier too.
 */
#include "FabricaLeitores.h"

#include "BibliotecaOPC.h"
#include "ConsultasEstacao.h"
#include "ExecucaoEstacao.h"
#include "Fornecedor.h"
#include "LeitorAplipack.h"
#include "LeitorAsuan.h"
#include "LeitorSerial.h"
#include "LeitorServidorEsteira.h"
#include "PastaBibliotecas.h"

#include <QCoreApplication>

namespace korva::station {

namespace {

// The entry "TODAS" stands for every line of the user: it runs with the first supplier, in this order, that has
// lines for the user, else as the line says.
QString fornecedorDeTodas(const QString &fornecedor)
{
    // Runs one database query per candidate and stops at the first with lines; Asuan is never
    // chosen here.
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

std::unique_ptr<LeitorCaixa> criarLeitorFornecedor(ExecucaoEstacao &execucao, ContextoEstacao &contexto)
{
    if (execucao.linha.todas())
        execucao.vEsteira = fornecedorDeTodas(execucao.vEsteira);
    // Empty or unknown supplier names take this branch.
    if (!fornecedorDeEsteira(execucao.vEsteira))
        return std::make_unique<LeitorSerial>(contexto);
    if (execucao.vEsteira == Fornecedor::Aplipack)
        return std::make_unique<LeitorAplipack>(contexto);
    if (execucao.vEsteira == Fornecedor::Torfresma || execucao.vEsteira == Fornecedor::WRAutomacao)
        return std::make_unique<LeitorServidorEsteira>(contexto, execucao.vEsteira);
    if (execucao.vEsteira == Fornecedor::Asuan)
        return std::make_unique<LeitorAsuan>(
            contexto, pastaBibliotecas(BibliotecaOPC::arquivoConfigurado()), BibliotecaOPC::arquivoConfigurado());
    return std::make_unique<LeitorSemDispositivo>();
}

} // namespace korva::station
