/*
 * Builds the conveyor port's settings from the station settings, keeping each default whenever its
 * value is missing, not an integer or out of range.
 */
#include "AjustesPortaEsteira.h"

#include "StationSettings.h"

#include <algorithm>

namespace korva::station {

AjustesPortaEsteira AjustesPortaEsteira::lidos()
{
    AjustesPortaEsteira ajustes;
    const auto settings = stationSettings();
    const QString endereco = settings->value(QStringLiteral("conveyor/listenAddress")).toString().trimmed();
    QHostAddress lido;
    // A bad address is kept as text and endereco stays Any, which tells it apart from an empty
    // one.
    if (!endereco.isEmpty() && lido.setAddress(endereco))
        ajustes.endereco = lido;
    else if (!endereco.isEmpty())
        ajustes.enderecoInvalido = endereco;
    bool ok = false;
    const int maximo = settings->value(QStringLiteral("conveyor/maxConnections"), ajustes.maximoConexoes).toInt(&ok);
    // Example: 100 becomes 64, while 0, -3 or a non-number keeps 4.
    if (ok && maximo > 0)
        ajustes.maximoConexoes = std::min(maximo, 64);
    const int ocioso
        = settings->value(QStringLiteral("conveyor/idleTimeoutSeconds"), ajustes.ociosoSegundos).toInt(&ok);
    if (ok && ocioso >= 0)
        ajustes.ociosoSegundos = std::min(ocioso, 24 * 3600);
    return ajustes;
}

} // namespace korva::station
