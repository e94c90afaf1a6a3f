#pragma once

// What the station settings say about OPC servers (~/.config/korva/station.ini):
//   [opc]         namespace=2           the namespace of bare item names
//                 timeoutMs=3000        the longest one call of the library waits for the server
//                 channelLifetimeMs=600000   the secure channel's token lifetime asked of the server
//   [opcServers]  Korva.Simulador.OPC=opc.tcp://127.0.0.1:48400   server names that stand for an address

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva::opc {

struct OpcSettings
{
    std::string url; // the server's opc.tcp:// address; empty when the name is neither an address nor configured
    uint16_t defaultNamespace = 2;
    std::chrono::milliseconds timeout { 3000 };
    uint32_t channelLifetimeMs = 600000;
};

OpcSettings opcSettings(std::string_view serverName);

} // namespace korva::opc
