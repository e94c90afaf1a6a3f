#pragma once

namespace korva::peripherals {

// Shows the device warnings to the operator in a message box with the warning's caption, a warning icon (an error
// icon for errors) and one OK button, on the GUI thread, from whichever thread reports them. Called once by the
// module when it loads.
void instalarAvisoMensagemPadrao();

} // namespace korva::peripherals
