#pragma once

#include "ElementoZpl.h"

#include <QImage>
#include <QStringList>

class QPainter;

// The third layer: a label's elements painted at the printer's dots. Font 0 (the printer's scalable sans) is drawn
// with DejaVu Sans Condensed Bold; the bitmap fonts A to H with DejaVu Sans Mono stretched to each font's cell, so
// a text takes the place it takes on the printer though its letters are not the printer's. The fonts come from
// fonts-dejavu-core, so a picture is the same on every machine. Needs a QGuiApplication (fonts).
namespace korva::zpl {

// The label's size in dots: ^PW and ^LL, else 4 by 6 inches at the density (dots per millimetre).
QSize tamanhoEtiqueta(const EtiquetaZpl &etiqueta, int dpmm);

// White paper, black dots (Format_Grayscale8), carrying its density. A label larger than maximoPixels is cut at
// the bottom, and said so in avisos. areas, when given, receives the part of the picture each element covers.
QImage desenharEtiqueta(const EtiquetaZpl &etiqueta, int dpmm, QStringList *avisos = nullptr,
    qlonglong maximoPixels = 40'000'000, QList<QRect> *areas = nullptr);

} // namespace korva::zpl
