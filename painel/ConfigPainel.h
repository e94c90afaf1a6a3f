#pragma once

#include "LeitorPlanta.h"
#include "PlantConfig.h"

#include <QByteArray>
#include <QHostAddress>

class QSettings;

namespace korva::painel {

// The service's settings (painel.ini): [painel] address (default 127.0.0.1: only this machine), port (8080),
// pollMs, reviewMs, stoppedAfterS, lastBoxes; [database] as every program of the plant. Secrets come only from the
// environment (a systemd EnvironmentFile): KORVA_DB_PASSWORD and KORVA_PAINEL_TOKEN.
struct ConfigPainel
{
    QHostAddress endereco = QHostAddress(QHostAddress::LocalHost);
    quint16 porta = 8080;
    QByteArray token;
    LeitorPlanta::Ajustes leitura;
    db::PlantConfig planta;

    // Throws korva::Error for a setting that cannot be used (an address that is not one, a token with characters
    // a cookie cannot carry): the service does not start on a guess.
    static ConfigPainel fromSettings(QSettings &settings);
};

} // namespace korva::painel
