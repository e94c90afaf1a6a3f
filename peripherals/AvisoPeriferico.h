#pragma once

#include <QLoggingCategory>
#include <QString>

#include <functional>

Q_DECLARE_LOGGING_CATEGORY(lcPeripherals)

namespace korva::peripherals {

// The caption of every device warning the link routines show.
inline const QString TituloAdvertencia = QStringLiteral(".:: Advertência ::.");

enum class TipoAviso { Advertencia, Erro };

// One warning for the operator: the text, the window caption and the icon it asks for.
struct AvisoPeriferico
{
    QString texto;
    QString titulo = TituloAdvertencia;
    TipoAviso tipo = TipoAviso::Advertencia;
};

using Avisador = std::function<void(const AvisoPeriferico &)>;

// The one place device warnings go. The module installs the message window (korva_peripherals_ui); tests
// install a recorder. With nothing installed a warning reaches the log only. Returns the handler it replaces.
Avisador instalarAvisador(Avisador avisador);

// Reports a warning through the installed handler, on the calling thread. Safe from any thread.
void avisar(const AvisoPeriferico &aviso);

} // namespace korva::peripherals
