#pragma once

#include "UaClient.h"

#include <QString>

namespace korva::test {

// Reads one node of the simulated PLC for 4.5 s on a channel whose token lasts 2.5 s (the shortest node-opcua grants),
// so that the channel is renewed on the way. Empty when every read was good, the connection stood and the channel
// was renewed; else what went wrong.
QString lerAtravesDeUmaRenovacao(opc::ua::ClientSettings ajustes, const std::string &url);

} // namespace korva::test
