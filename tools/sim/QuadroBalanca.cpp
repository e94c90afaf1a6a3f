#include "QuadroBalanca.h"

#include "SaidaDispositivo.h"

#include <cmath>

namespace korva::sim {

QByteArray montarQuadro(const ConfiguracaoQuadro &configuracao, double pesoKg, bool estavel)
{
    const qint64 unidades = std::llround(pesoKg * std::pow(10.0, configuracao.decimais));
    QString campo = QString::number(std::llabs(unidades));
    const int largura = unidades < 0 ? configuracao.tamanho - 1 : configuracao.tamanho;
    campo = campo.rightJustified(largura, QLatin1Char('0'));
    if (unidades < 0)
        campo.prepend(QLatin1Char('-'));

    QString corpo = configuracao.formato;
    corpo.replace(QLatin1String("%E"), estavel ? configuracao.caracterEstavel : configuracao.caracterInstavel);
    corpo.replace(QLatin1String("%P"), campo);

    QByteArray quadro;
    if (configuracao.inicio > 0)
        quadro.append(char(configuracao.inicio));
    quadro.append(textoEscapado(corpo));
    if (configuracao.fim > 0)
        quadro.append(char(configuracao.fim));
    return quadro;
}

} // namespace korva::sim
