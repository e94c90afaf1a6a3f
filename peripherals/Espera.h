#pragma once

#include <chrono>
#include <stop_token>

namespace korva::peripherals {

// Waits up to the given time, or until the stop is requested; true when the whole time passed. A time of 0 or
// less returns at once. Nothing spins: the wait sleeps on a condition that the stop request wakes.
bool pausar(std::stop_token parada, std::chrono::milliseconds tempo);

// Waits until the stop is requested.
void aguardarParada(std::stop_token parada);

} // namespace korva::peripherals
