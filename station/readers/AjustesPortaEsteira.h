#pragma once

#include <QHostAddress>

namespace korva::station {

// How the station guards the port its conveyors (Torfresma, WR Automação) connect to, from the station's settings
// (station.ini, group [conveyor]).
struct AjustesPortaEsteira
{
    // listenAddress: the address to listen on; empty, every address.
    QHostAddress endereco = QHostAddress::Any;
    // Not empty: listenAddress is not an address, and the port is not opened rather than opened wider.
    QString enderecoInvalido;
    // maxConnections: connections held at once.
    int maximoConexoes = 4;
    // idleTimeoutSeconds: a connection that sends nothing for this long is closed; 0 never closes one.
    int ociosoSegundos = 300;

    static AjustesPortaEsteira lidos();
};

} // namespace korva::station
