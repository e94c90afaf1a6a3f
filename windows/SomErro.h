#pragma once

#include <QString>

class QObject;

namespace korva {

// The error sound of the message window: the WAV file named by the station's settings, or the system beep when
// that file or the audio device is missing. A sound that fails to play never stops the message.
class SomErro
{
public:
    enum class Saida { Arquivo, Bipe };

    // The key "sound/errorFile" of the user's korva/station settings; the default is a path of the station's
    // own sounds folder.
    static QString arquivoConfigurado();
    static QString arquivoPadrao() { return QStringLiteral("/usr/share/sounds/korva/Erro.wav"); }

    // Starts the sound; the player lives as long as owner. Returns what was used.
    static Saida tocar(QObject *owner, const QString &arquivo);
};

} // namespace korva
