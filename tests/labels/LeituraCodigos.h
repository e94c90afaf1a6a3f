#pragma once

#include <QImage>
#include <QStringList>

namespace korva::test {

// The GS1-128 symbols of a label picture, as a scanner transmits them after "]C1" (GS between elements where the
// symbol has an FNC1 separator), each once, sorted. The picture is read in thin horizontal bands, each with a white
// margin, so that no band holds two codes: zxing-cpp 1.4 asserts when it compares several linear results of one
// picture.
QStringList codigosGs1(const QImage &imagem);

} // namespace korva::test
