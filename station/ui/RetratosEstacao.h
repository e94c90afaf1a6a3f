#pragma once

namespace korva {
class RegistroRetratos;
}

namespace korva::station {

// The station window for korva-pictures: "station" (the day's rows of every line, stopped) and "station-running"
// (the same, with its reading thread waiting for a box).
void registrarRetratosEstacao(RegistroRetratos &registro);

} // namespace korva::station
