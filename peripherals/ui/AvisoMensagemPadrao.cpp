#include "AvisoMensagemPadrao.h"

#include "AvisoPeriferico.h"
#include "TF_MensagemPadrao.h"

namespace korva::peripherals {

void instalarAvisoMensagemPadrao()
{
    instalarAvisador(
        [](const AvisoPeriferico &aviso) { ExibirMensagem(aviso.texto, 10, aviso.tipo == TipoAviso::Erro); });
}

} // namespace korva::peripherals
