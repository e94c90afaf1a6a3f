#pragma once

#include <QByteArray>
#include <QString>

namespace korva::painel {

class ImagemEtiqueta;
class LeitorPlanta;

// The routes' answers as plain data: a body and its content type, or nothing (not found).
struct Resposta
{
    QByteArray tipo;
    QByteArray corpo;
    bool encontrada() const { return !tipo.isEmpty(); }
};

// A file of the page (HTML, CSS, script) from the service's resources; nothing for a name that is not one.
Resposta recursoPagina(const QString &nome);
// The picture of the plant now, as the WebSocket pushes it.
QByteArray estadoPlanta(const LeitorPlanta &leitor);
Resposta estadoJson(const LeitorPlanta &leitor);
Resposta metricas(const LeitorPlanta &leitor);
// The picture of the line's last recorded box's label; nothing for a line without a box or without a picture.
Resposta etiquetaLinha(ImagemEtiqueta &imagens, const LeitorPlanta &leitor, qint64 linha);

} // namespace korva::painel
