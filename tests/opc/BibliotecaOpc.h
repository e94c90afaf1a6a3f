#pragma once

#include "OpcClient.h"

#include <QString>

namespace korva::test {

// The OPC client library loaded with dlopen and its eleven entry points resolved by name, as the station does.
struct BibliotecaOpc
{
    // Empty when loaded, else what went wrong.
    QString carregar();

    ConnectOPCFunction ConnectOPC = nullptr;
    AddOPCGroupFunction AddOPCGroup = nullptr;
    NumberOfOPCItemsFunction NumberOfOPCItems = nullptr;
    GetOPCItemNameFunction GetOPCItemName = nullptr;
    AddOPCItemFunction AddOPCItem = nullptr;
    ReadOPCItemFunction ReadOPCItem = nullptr;
    ConvertFileTimeToVBDateFunction ConvertFileTimeToVBDate = nullptr;
    WriteOPCItemFunction WriteOPCItem = nullptr;
    DisconnectOPCFunction DisconnectOPC = nullptr;
    RemoveOPCItemFunction RemoveOPCItem = nullptr;
    RemoveOPCGroupFunction RemoveOPCGroup = nullptr;
};

} // namespace korva::test
