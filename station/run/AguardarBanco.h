#pragma once

#include "Error.h"

#include <stop_token>

namespace korva::station {

class SaidaCiclo;

// The server dropped the reading thread's connection (a restart, a network cut): tells the operator, then tries a
// new connection every second until one opens. Throws `perda` again when the stop comes first.
void AguardarBanco(std::stop_token parada, SaidaCiclo &saida, const ConnectionLost &perda);

// Runs a box's database work; when the connection is lost under it, waits for the database and runs it again from
// the start (a unit of work lost with its connection left nothing behind). The box is held, not lost or refused.
template <class Trabalho> auto ComBanco(std::stop_token parada, SaidaCiclo &saida, Trabalho trabalho)
{
    for (;;) {
        try {
            return trabalho();
        } catch (const ConnectionLost &perda) {
            AguardarBanco(parada, saida, perda);
        }
    }
}

} // namespace korva::station
