/*
 * Builds the service's settings from the INI file and the environment, checking each value and
 * throwing korva::Error on the first one that cannot be used, so the caller gets a complete
 * ConfigPainel or none.
 */
#include "ConfigPainel.h"

#include "Error.h"
#include "StationSettings.h"

#include <QRegularExpression>
#include <QSettings>

namespace korva::painel {

ConfigPainel ConfigPainel::fromSettings(QSettings &settings)
{
    ConfigPainel config;
    config.planta = db::PlantConfig::fromSettings(settings);
    // Always taken from the environment, overwriting whatever the [database] reading left in the
    // password.
    config.planta.password = qEnvironmentVariable("KORVA_DB_PASSWORD");

    settings.beginGroup(QStringLiteral("painel"));
    const QString endereco
        = settings.value(QStringLiteral("address"), QStringLiteral("127.0.0.1")).toString().trimmed();
    if (!config.endereco.setAddress(endereco))
        throw Error(QStringLiteral("O endereço do painel não é um endereço IP: %1").arg(endereco));
    const int porta = settings.value(QStringLiteral("port"), 8080).toInt();
    // A value that is not a number reads as 0 and is refused here, like 70000.
    if (porta < 1 || porta > 65535)
        throw Error(QStringLiteral("A porta do painel deve estar entre 1 e 65535."));
    config.porta = quint16(porta);
    // The current Ajustes value is passed as the fallback for each key.
    config.leitura.consultaMs = positiveSetting(settings, QStringLiteral("pollMs"), config.leitura.consultaMs);
    config.leitura.revisaoMs = positiveSetting(settings, QStringLiteral("reviewMs"), config.leitura.revisaoMs);
    config.leitura.paradaSegundos
        = positiveSetting(settings, QStringLiteral("stoppedAfterS"), config.leitura.paradaSegundos);
    config.leitura.ultimasCaixas = positiveSetting(settings, QStringLiteral("lastBoxes"), config.leitura.ultimasCaixas);
    settings.endGroup();

    config.token = qgetenv("KORVA_PAINEL_TOKEN").trimmed();
    // Only URI unreserved characters pass; bytes outside ASCII become other characters under
    // fromLatin1 and fail the match. An empty token skips the check.
    static const QRegularExpression seguro(QStringLiteral("^[A-Za-z0-9._~-]+$"));
    if (!config.token.isEmpty() && !seguro.match(QString::fromLatin1(config.token)).hasMatch())
        throw Error(QStringLiteral("KORVA_PAINEL_TOKEN só pode ter letras, dígitos e . _ ~ -"));
    return config;
}

} // namespace korva::painel
