#pragma once

#include "TipoCampo.h"

#include <QString>

namespace korva::labels {

// A value as text, the one way the labels and their messages show a data value: numbers with a decimal comma,
// no grouping and at most 15 significant digits (scientific beyond, "1,5E-7"); dates "dd/mm/yyyy", with
// " hh:mm:ss" when the time is not midnight; NULL as empty text.
QString valorComoTexto(const ValorCampo &valor);
// The same, taking the kind from the value's own type.
QString valorComoTexto(const QVariant &valor);

} // namespace korva::labels
