// A stand-in for the OPC client library: the same eleven entry points over items kept in memory, recording every
// call. Tests load it as the station does and steer it through the Falsa* functions.

#include "OpcClient.h"

#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace {

std::mutex mutex;
std::string chamadas;
std::map<std::string, std::string> valores;
std::vector<std::string> itens;
std::set<std::string> recusados;
bool conexaoRecusada = false;
bool leituraFalha = false;
std::string itemFalho;
std::atomic<int> dentro { 0 };
std::atomic<int> sobrepostas { 0 };

// One call: recorded, and flagged when another call was still inside (the caller's lock did not hold).
struct Chamada
{
    explicit Chamada(const std::string &texto)
    {
        if (dentro.fetch_add(1) != 0)
            ++sobrepostas;
        registrar(texto);
    }
    ~Chamada() { dentro.fetch_sub(1); }
    static void registrar(const std::string &texto)
    {
        std::lock_guard<std::mutex> trava(mutex);
        chamadas += texto + "\n";
    }
};

std::string n(int64_t valor)
{
    return std::to_string(valor);
}

std::string nome(const char *texto)
{
    return texto ? texto : "";
}

const std::string *item(int32_t handle)
{
    const int64_t indice = int64_t(handle) - 101;
    return indice >= 0 && indice < int64_t(itens.size()) ? &itens[size_t(indice)] : nullptr;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void FalsaReiniciar()
{
    std::lock_guard<std::mutex> trava(mutex);
    chamadas.clear();
    valores.clear();
    itens.clear();
    recusados.clear();
    conexaoRecusada = false;
    leituraFalha = false;
    itemFalho.clear();
    sobrepostas = 0;
}

// Calls made while another was still inside.
__attribute__((visibility("default"))) int FalsaSobrepostas()
{
    return sobrepostas;
}

// Every call since the last reading, one a line; empties the record.
__attribute__((visibility("default"))) const char *FalsaTomarChamadas()
{
    static std::string copia;
    std::lock_guard<std::mutex> trava(mutex);
    copia = chamadas;
    chamadas.clear();
    return copia.c_str();
}

__attribute__((visibility("default"))) void FalsaDefinir(const char *itemNome, const char *valor)
{
    std::lock_guard<std::mutex> trava(mutex);
    valores[itemNome] = valor;
}

__attribute__((visibility("default"))) const char *FalsaValor(const char *itemNome)
{
    static std::string copia;
    std::lock_guard<std::mutex> trava(mutex);
    copia = valores[itemNome];
    return copia.c_str();
}

__attribute__((visibility("default"))) void FalsaRecusarItem(const char *itemNome)
{
    std::lock_guard<std::mutex> trava(mutex);
    recusados.insert(itemNome);
}

__attribute__((visibility("default"))) void FalsaRecusarConexao(int recusar)
{
    std::lock_guard<std::mutex> trava(mutex);
    conexaoRecusada = recusar != 0;
}

__attribute__((visibility("default"))) void FalsaFalharLeitura(int falhar)
{
    std::lock_guard<std::mutex> trava(mutex);
    leituraFalha = falhar != 0;
}

// Reads of this one item fail (an empty name: none).
__attribute__((visibility("default"))) void FalsaFalharItem(const char *itemNome)
{
    std::lock_guard<std::mutex> trava(mutex);
    itemFalho = nome(itemNome);
}

__attribute__((visibility("default"))) int32_t ConnectOPC(
    const char *machineName, const char *serverName, int32_t enableBuffer)
{
    Chamada chamada("ConnectOPC(" + nome(machineName) + "," + nome(serverName) + "," + n(enableBuffer) + ")");
    std::lock_guard<std::mutex> trava(mutex);
    return conexaoRecusada ? -1 : 7;
}

__attribute__((visibility("default"))) int32_t AddOPCGroup(
    int32_t connection, const char *groupName, int32_t *updateRate, float *deadBand)
{
    Chamada chamada("AddOPCGroup(" + n(connection) + "," + nome(groupName) + "," + n(updateRate ? *updateRate : -1)
        + "," + n(deadBand ? int64_t(*deadBand) : -1) + ")");
    return 3;
}

__attribute__((visibility("default"))) int32_t NumberOfOPCItems(int32_t connection)
{
    Chamada chamada("NumberOfOPCItems(" + n(connection) + ")");
    return 2;
}

__attribute__((visibility("default"))) int32_t GetOPCItemName(
    int32_t connection, int32_t index, char *name, int32_t size)
{
    Chamada chamada("GetOPCItemName(" + n(connection) + "," + n(index) + "," + n(size) + ")");
    const std::string texto = "Item" + n(index);
    std::strncpy(name, texto.c_str(), size_t(size) - 1);
    name[size - 1] = 0;
    return 1;
}

__attribute__((visibility("default"))) int32_t AddOPCItem(int32_t connection, int32_t group, const char *itemName)
{
    Chamada chamada("AddOPCItem(" + n(connection) + "," + n(group) + "," + nome(itemName) + ")");
    std::lock_guard<std::mutex> trava(mutex);
    if (recusados.count(nome(itemName)))
        return 0;
    itens.push_back(nome(itemName));
    return int32_t(100 + itens.size());
}

__attribute__((visibility("default"))) int32_t ReadOPCItem(
    int32_t connection, int32_t group, int32_t handle, OpcValue *data, uint64_t *fileTime, int32_t *quality)
{
    Chamada chamada("ReadOPCItem(" + n(connection) + "," + n(group) + "," + n(handle) + ")");
    std::lock_guard<std::mutex> trava(mutex);
    *data = OpcValue {};
    const std::string *itemNome = item(handle);
    if (leituraFalha || !itemNome || *itemNome == itemFalho) {
        if (quality)
            *quality = OPC_QUALITY_COMM_FAILURE;
        return 0;
    }
    const std::string valor = valores[*itemNome];
    data->type = OPC_TEXT;
    std::strncpy(data->text, valor.c_str(), OPC_TEXT_SIZE - 1);
    if (fileTime)
        *fileTime = 133000000000000000ULL;
    if (quality)
        *quality = OPC_QUALITY_GOOD;
    return 1;
}

__attribute__((visibility("default"))) int32_t ConvertFileTimeToVBDate(const uint64_t *fileTime, double *date)
{
    Chamada chamada("ConvertFileTimeToVBDate");
    *date = double(*fileTime) / 864000000000.0 - 109205.0;
    return 1;
}

__attribute__((visibility("default"))) int32_t WriteOPCItem(
    int32_t connection, int32_t group, int32_t handle, const OpcValue *value, int32_t reserved)
{
    Chamada chamada("WriteOPCItem(" + n(connection) + "," + n(group) + "," + n(handle) + "," + value->text + ","
        + n(reserved) + ")");
    std::lock_guard<std::mutex> trava(mutex);
    const std::string *itemNome = item(handle);
    if (!itemNome)
        return 0;
    valores[*itemNome] = value->text;
    return 1;
}

__attribute__((visibility("default"))) int32_t DisconnectOPC(int32_t connection)
{
    Chamada chamada("DisconnectOPC(" + n(connection) + ")");
    return 1;
}

__attribute__((visibility("default"))) int32_t RemoveOPCItem(int32_t connection, int32_t group, int32_t handle)
{
    Chamada chamada("RemoveOPCItem(" + n(connection) + "," + n(group) + "," + n(handle) + ")");
    return 1;
}

#ifndef KORVA_FALSA_INCOMPLETA
__attribute__((visibility("default"))) int32_t RemoveOPCGroup(int32_t connection, int32_t group)
{
    Chamada chamada("RemoveOPCGroup(" + n(connection) + "," + n(group) + ")");
    return 1;
}
#endif

} // extern "C"
