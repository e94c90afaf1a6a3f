#include "BibliotecaOpc.h"

#include <dlfcn.h>
#include <type_traits>

namespace korva::test {

QString BibliotecaOpc::carregar()
{
    void *handle = dlopen(KORVA_OPC_LIBRARY_FILE, RTLD_NOW | RTLD_LOCAL);
    if (!handle)
        return QString::fromLocal8Bit(dlerror());
    QString faltando;
    const auto resolver = [&](auto &funcao, const char *nome) {
        funcao = reinterpret_cast<std::remove_reference_t<decltype(funcao)>>(dlsym(handle, nome));
        if (!funcao)
            faltando += QLatin1String(nome) + QLatin1Char(' ');
    };
    resolver(ConnectOPC, "ConnectOPC");
    resolver(AddOPCGroup, "AddOPCGroup");
    resolver(NumberOfOPCItems, "NumberOfOPCItems");
    resolver(GetOPCItemName, "GetOPCItemName");
    resolver(AddOPCItem, "AddOPCItem");
    resolver(ReadOPCItem, "ReadOPCItem");
    resolver(ConvertFileTimeToVBDate, "ConvertFileTimeToVBDate");
    resolver(WriteOPCItem, "WriteOPCItem");
    resolver(DisconnectOPC, "DisconnectOPC");
    resolver(RemoveOPCItem, "RemoveOPCItem");
    resolver(RemoveOPCGroup, "RemoveOPCGroup");
    return faltando.isEmpty() ? QString() : QStringLiteral("entry points missing: ") + faltando;
}

} // namespace korva::test
