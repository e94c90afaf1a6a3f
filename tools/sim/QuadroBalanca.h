#pragma once

#include <QByteArray>
#include <QString>

namespace korva::sim {

// The generic frame of a scale: an optional start character, the format with the stability character (%E) and
// the weight field (%P: the weight in implied decimals, zero-padded to its width), an optional end character.
struct ConfiguracaoQuadro
{
    int inicio = 2; // character code; 0 = none
    int fim = 3;
    QString formato = QStringLiteral("%E %P");
    QString caracterEstavel = QStringLiteral("S");
    QString caracterInstavel = QStringLiteral("M");
    int tamanho = 6;
    int decimais = 3;
};

QByteArray montarQuadro(const ConfiguracaoQuadro &configuracao, double pesoKg, bool estavel);

} // namespace korva::sim
