#include "RotasPainel.h"

#include "ImagemEtiqueta.h"
#include "LeitorPlanta.h"
#include "MetricasPainel.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>

namespace korva::painel {

Resposta recursoPagina(const QString &nome)
{
    // Only the page's own files, by name: nothing from a path the request makes up.
    static const QHash<QString, QByteArray> tipos {
        { QStringLiteral("index.html"), QByteArrayLiteral("text/html; charset=utf-8") },
        { QStringLiteral("painel.css"), QByteArrayLiteral("text/css; charset=utf-8") },
        { QStringLiteral("painel.js"), QByteArrayLiteral("text/javascript; charset=utf-8") },
        { QStringLiteral("favicon.svg"), QByteArrayLiteral("image/svg+xml") },
    };
    const auto tipo = tipos.constFind(nome);
    if (tipo == tipos.constEnd())
        return {};
    QFile arquivo(QStringLiteral(":/painel/") + nome);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {};
    return { *tipo, arquivo.readAll() };
}

QByteArray estadoPlanta(const LeitorPlanta &leitor)
{
    QJsonObject estado = leitor.producao().retrato(leitor.agora());
    estado.insert(QStringLiteral("disponivel"), leitor.disponivel());
    return QJsonDocument(estado).toJson(QJsonDocument::Compact);
}

Resposta estadoJson(const LeitorPlanta &leitor)
{
    return { QByteArrayLiteral("application/json"), estadoPlanta(leitor) };
}

Resposta metricas(const LeitorPlanta &leitor)
{
    QString texto = metricasPainel(leitor.producao(), leitor.agora());
    texto += QStringLiteral("# HELP korva_painel_planta_disponivel Whether the last read of the plant worked.\n"
                            "# TYPE korva_painel_planta_disponivel gauge\n"
                            "korva_painel_planta_disponivel %1\n")
                 .arg(leitor.disponivel() ? 1 : 0);
    return { QByteArrayLiteral("text/plain; version=0.0.4; charset=utf-8"), texto.toUtf8() };
}

Resposta etiquetaLinha(ImagemEtiqueta &imagens, const LeitorPlanta &leitor, qint64 linha)
{
    const ProducaoPlanta::EstadoLinha *estado = leitor.producao().estado(linha);
    if (!estado || estado->ultimas.isEmpty())
        return {};
    const QByteArray png = imagens.png(linha, estado->ultimas.first());
    if (png.isEmpty())
        return {};
    return { QByteArrayLiteral("image/png"), png };
}

} // namespace korva::painel
