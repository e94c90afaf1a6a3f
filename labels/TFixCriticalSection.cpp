#include "TFixCriticalSection.h"

namespace korva::labels {

namespace {
TFixCriticalSection travaImpressao;
}

TFixCriticalSection &TravaImpressao()
{
    return travaImpressao;
}

} // namespace korva::labels
