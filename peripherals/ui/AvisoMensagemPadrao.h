#pragma once

namespace korva::peripherals {

// Sends the device warnings to the standard message window (ExibirMensagem), errors with the error sound.
// Called once by the module when it loads.
void instalarAvisoMensagemPadrao();

} // namespace korva::peripherals
