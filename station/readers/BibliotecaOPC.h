#pragma once

#include "OpcClient.h"

#include <QString>

#include <memory>
#include <mutex>

namespace korva::station {

// The conveyor's OPC client library, loaded at run time from the host's folder and called through its eleven
// entry points. Every call holds one lock, shared by every station of the process: the library is called from
// the GUI thread (writes, disconnection) and from the reading thread (reads).
class BibliotecaOPC
{
public:
    // The library's file name when the station settings name none ([opc] biblioteca).
    static QString arquivoConfigurado();

    // Loads the library (once per process and path) and resolves its entry points. Throws Error with the text the
    // operator sees when the file is missing, does not load, or lacks an entry point.
    static std::shared_ptr<BibliotecaOPC> carregar(const QString &pasta, const QString &arquivo);

    int32_t ConnectOPC(const QByteArray &maquina, const QByteArray &servidor, int32_t habilitaBuffer);
    int32_t AddOPCGroup(int32_t conexao, const QByteArray &grupo, int32_t *taxa, float *banda);
    int32_t NumberOfOPCItems(int32_t conexao);
    int32_t GetOPCItemName(int32_t conexao, int32_t indice, char *nome, int32_t tamanho);
    int32_t AddOPCItem(int32_t conexao, int32_t grupo, const QByteArray &item);
    int32_t ReadOPCItem(
        int32_t conexao, int32_t grupo, int32_t item, OpcValue *dado, uint64_t *horario, int32_t *qualidade);
    int32_t ConvertFileTimeToVBDate(const uint64_t *horario, double *data);
    int32_t WriteOPCItem(int32_t conexao, int32_t grupo, int32_t item, const OpcValue *valor);
    int32_t DisconnectOPC(int32_t conexao);
    int32_t RemoveOPCItem(int32_t conexao, int32_t grupo, int32_t item);
    int32_t RemoveOPCGroup(int32_t conexao, int32_t grupo);

private:
    BibliotecaOPC() = default;

    ConnectOPCFunction m_ConnectOPC = nullptr;
    AddOPCGroupFunction m_AddOPCGroup = nullptr;
    NumberOfOPCItemsFunction m_NumberOfOPCItems = nullptr;
    GetOPCItemNameFunction m_GetOPCItemName = nullptr;
    AddOPCItemFunction m_AddOPCItem = nullptr;
    ReadOPCItemFunction m_ReadOPCItem = nullptr;
    ConvertFileTimeToVBDateFunction m_ConvertFileTimeToVBDate = nullptr;
    WriteOPCItemFunction m_WriteOPCItem = nullptr;
    DisconnectOPCFunction m_DisconnectOPC = nullptr;
    RemoveOPCItemFunction m_RemoveOPCItem = nullptr;
    RemoveOPCGroupFunction m_RemoveOPCGroup = nullptr;
};

} // namespace korva::station
