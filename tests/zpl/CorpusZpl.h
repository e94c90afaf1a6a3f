#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The labels the picture is checked on: the test corpus (tests/zpl/corpus, each file saying in "^FX decodifica:"
// lines which barcodes its picture holds) and every layout of the demo plant, its placeholders filled.
struct RotuloTeste
{
    QString nome;
    QByteArray zpl;
    int dpmm = 8;
    QList<QPair<QString, QString>> codigos; // zxing format name and text ("]C1" in front for GS1-128)
    bool comparavel = true; // false for "^FX referencia: não": not compared with the independent renderer
};

QList<RotuloTeste> rotulosTeste();

// The demo layouts alone (also in rotulosTeste()).
QList<RotuloTeste> layoutsDemo();
