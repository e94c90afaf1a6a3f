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
Resposta etiquetaLinha(ImagemEtiqueta &imagens, qint64 linha);

} // namespace korva::painel
