#pragma once

#include <QDeadlineTimer>

#include <chrono>
#include <stop_token>

class QThread;

namespace korva::peripherals {

// Waits up to the given time, or until the stop is requested; true when the whole time passed. A time of 0 or
// less returns at once. Nothing spins: the wait sleeps on a condition that the stop request wakes.
bool pausar(std::stop_token parada, std::chrono::milliseconds tempo);

// Waits until the stop is requested.
void aguardarParada(std::stop_token parada);

// Waits up to the deadline for a thread to end; true when it has. Workers wait on the GUI thread for the operator
// to read their messages (a printer that does not answer), so on the GUI thread the wait serves those calls, made
// to the application object, meanwhile: otherwise the worker could not end before the deadline.
bool aguardarThread(QThread &thread, QDeadlineTimer prazo);

} // namespace korva::peripherals
