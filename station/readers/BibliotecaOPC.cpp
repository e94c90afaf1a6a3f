/*
 * Loads the conveyor's OPC client shared library with dlopen, resolves its entry points into a
 * BibliotecaOPC, and forwards each call to them. carregar caches one instance per path for the
 * process. It throws an Error with operator-facing text when the file, the load or any symbol is
 * missing. Each forwarding method holds the one process-wide mutex from trava() for the length of
 * the library call, so no two calls into any loaded library overlap.
 */
#include "BibliotecaOPC.h"

#include "Error.h"
#include "StationSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <dlfcn.h>
#include <type_traits>

namespace korva::station {

namespace {

// The one lock of every call into the library.
std::mutex &trava()
{
    // A function-local static is built once, on first use, even when several threads reach it at
    // the same time.
    static std::mutex mutex;
    return mutex;
}

QString falhaDeCarga(const QString &arquivo)
{
    return QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica \"%1\"!").arg(arquivo);
}

} // namespace

QString BibliotecaOPC::arquivoConfigurado()
{
    // A blank or whitespace-only setting falls back to the build's KORVA_OPC_LIBRARY name.
    const QString arquivo = stationSettings()->value(QStringLiteral("opc/biblioteca")).toString().trimmed();
    return arquivo.isEmpty() ? QStringLiteral(KORVA_OPC_LIBRARY) : arquivo;
}

std::shared_ptr<BibliotecaOPC> BibliotecaOPC::carregar(const QString &pasta, const QString &arquivo)
{
    // Loaded once and never unloaded: a station restarted every few minutes reuses it, and nothing of the library
    // is left running when the process ends.
    static std::mutex mutexCarregadas;
    static QHash<QString, std::shared_ptr<BibliotecaOPC>> carregadas;

    const QString caminho = QDir(pasta).filePath(arquivo);
    // This is checked before the lock and before dlopen, so a missing file gives the operator's
    // text rather than the loader's message.
    if (!QFileInfo(caminho).isFile())
        throw Error(falhaDeCarga(arquivo));
    std::lock_guard<std::mutex> guarda(mutexCarregadas);
    // The cache is keyed by the joined path string, so a second call with the same folder and file
    // returns the first instance.
    if (const auto existente = carregadas.value(caminho))
        return existente;
    // RTLD_NOW binds every symbol at load, so a library with unresolved dependencies fails here
    // rather than on a later call; RTLD_LOCAL keeps its symbols out of the resolution of libraries
    // loaded later.
    void *modulo = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!modulo)
        throw Error(QString::fromLocal8Bit(dlerror()));
    std::shared_ptr<BibliotecaOPC> biblioteca(new BibliotecaOPC);
    QStringList faltando;
    // Casts dlsym's void pointer to the member's own function-pointer type and records every
    // missing name, so one error lists them all.
    const auto resolver = [&](auto &funcao, const char *nome) {
        funcao = reinterpret_cast<std::remove_reference_t<decltype(funcao)>>(dlsym(modulo, nome));
        if (!funcao)
            faltando << QLatin1String(nome);
    };
    resolver(biblioteca->m_ConnectOPC, "ConnectOPC");
    resolver(biblioteca->m_AddOPCGroup, "AddOPCGroup");
    resolver(biblioteca->m_NumberOfOPCItems, "NumberOfOPCItems");
    resolver(biblioteca->m_GetOPCItemName, "GetOPCItemName");
    resolver(biblioteca->m_AddOPCItem, "AddOPCItem");
    resolver(biblioteca->m_ReadOPCItem, "ReadOPCItem");
    resolver(biblioteca->m_ConvertFileTimeToVBDate, "ConvertFileTimeToVBDate");
    resolver(biblioteca->m_WriteOPCItem, "WriteOPCItem");
    resolver(biblioteca->m_DisconnectOPC, "DisconnectOPC");
    resolver(biblioteca->m_RemoveOPCItem, "RemoveOPCItem");
    resolver(biblioteca->m_RemoveOPCGroup, "RemoveOPCGroup");
    if (!faltando.isEmpty()) {
        // Nothing is cached on failure, so the next call tries the load again.
        dlclose(modulo);
        throw Error(
            falhaDeCarga(arquivo) + QStringLiteral(" Funções ausentes: ") + faltando.join(QStringLiteral(", ")));
    }
    carregadas.insert(caminho, biblioteca);
    return biblioteca;
}

int32_t BibliotecaOPC::ConnectOPC(const QByteArray &maquina, const QByteArray &servidor, int32_t habilitaBuffer)
{
    std::lock_guard<std::mutex> guarda(trava());
    // constData() of a QByteArray is NUL-terminated, as the library's C strings need.
    return m_ConnectOPC(maquina.constData(), servidor.constData(), habilitaBuffer);
}

int32_t BibliotecaOPC::AddOPCGroup(int32_t conexao, const QByteArray &grupo, int32_t *taxa, float *banda)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_AddOPCGroup(conexao, grupo.constData(), taxa, banda);
}

int32_t BibliotecaOPC::NumberOfOPCItems(int32_t conexao)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_NumberOfOPCItems(conexao);
}

int32_t BibliotecaOPC::GetOPCItemName(int32_t conexao, int32_t indice, char *nome, int32_t tamanho)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_GetOPCItemName(conexao, indice, nome, tamanho);
}

int32_t BibliotecaOPC::AddOPCItem(int32_t conexao, int32_t grupo, const QByteArray &item)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_AddOPCItem(conexao, grupo, item.constData());
}

int32_t BibliotecaOPC::ReadOPCItem(
    int32_t conexao, int32_t grupo, int32_t item, OpcValue *dado, uint64_t *horario, int32_t *qualidade)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_ReadOPCItem(conexao, grupo, item, dado, horario, qualidade);
}

int32_t BibliotecaOPC::ConvertFileTimeToVBDate(const uint64_t *horario, double *data)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_ConvertFileTimeToVBDate(horario, data);
}

int32_t BibliotecaOPC::WriteOPCItem(int32_t conexao, int32_t grupo, int32_t item, const OpcValue *valor)
{
    std::lock_guard<std::mutex> guarda(trava());
    // The library's last argument is always passed as 0, and callers cannot set it.
    return m_WriteOPCItem(conexao, grupo, item, valor, 0);
}

int32_t BibliotecaOPC::DisconnectOPC(int32_t conexao)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_DisconnectOPC(conexao);
}

int32_t BibliotecaOPC::RemoveOPCItem(int32_t conexao, int32_t grupo, int32_t item)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_RemoveOPCItem(conexao, grupo, item);
}

int32_t BibliotecaOPC::RemoveOPCGroup(int32_t conexao, int32_t grupo)
{
    std::lock_guard<std::mutex> guarda(trava());
    return m_RemoveOPCGroup(conexao, grupo);
}

} // namespace korva::station
