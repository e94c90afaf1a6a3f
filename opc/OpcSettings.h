#pragma once

// What the station settings say about OPC servers (~/.config/korva/station.ini):
//   [opc]         namespace=2           the namespace of bare item names
//                 timeoutMs=3000        the longest one call of the library waits for the server
//                 channelLifetimeMs=600000   the secure channel's token lifetime asked of the server
//   [opcServers]  Korva.Simulador.OPC=opc.tcp://127.0.0.1:48400   server names that stand for an address
//                 Korva.Simulador.OPC\policy=Basic256Sha256       None (default), Basic256Sha256, Aes128_Sha256_RsaOaep
//                 Korva.Simulador.OPC\mode=SignAndEncrypt         None (default), Sign, SignAndEncrypt
//                 Korva.Simulador.OPC\user=operador               empty: an anonymous session
//                 Korva.Simulador.OPC\password=...                only in a file no one else can read
// The password may instead come from the environment (KORVA_OPC_PASSWORD), which wins over the file.

#include "UaClient.h"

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
    ua::ClientSecurity security;
    // Why the server's security settings cannot be used (an unknown policy or mode; a password others can read);
    // empty when they can. Never holds the password.
    std::string error;
    std::string passwordError;
    std::string firstError() const { return error.empty() ? passwordError : error; }

    ua::ClientSettings clientSettings(double sessionTimeoutMs, std::string sessionName) const;
};

OpcSettings opcSettings(std::string_view serverName);

// Reads a server's policy, mode and user ("Basic256Sha256", "SignAndEncrypt") into settings; false with the reason
// in settings.error.
bool setSecurity(OpcSettings &settings, std::string_view policy, std::string_view mode, std::string_view user);

} // namespace korva::opc
