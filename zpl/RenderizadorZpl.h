#pragma once

#include "InterpretadorZpl.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// The label picture: ZPL II text to what the printer would print, at its density (8, 12 or 24 dots per millimetre).
// Parser, interpreter and drawer joined; nothing here touches a widget. Needs a QGuiApplication for its fonts.
namespace korva::zpl {

struct RenderizacaoZpl
{
    QList<QImage> etiquetas; // one picture per ^XA ... ^XZ
    QList<int> copias; // ^PQ of each
    int dpmm = 8;
    QStringList desconhecidos; // commands not known, as "^ZZ"
    QStringList avisos; // what was refused, cut or approximated
};

struct OpcoesZpl
{
    LimitesZpl limites;
    qlonglong maximoPixels = 40'000'000; // per label picture (40 MB)
};

RenderizacaoZpl renderizarZpl(const QByteArray &zpl, int dpmm, const OpcoesZpl &opcoes = {});

// The first label's picture; null when the text holds no label.
QImage render(const QByteArray &zpl, int dpmm, QStringList *desconhecidos = nullptr, QStringList *avisos = nullptr);

// A PNG of the first label, or a PDF with one page per label at its true size, chosen by the file's suffix.
// False with the reason in erro when the file cannot be written or there is no label.
bool gravarRenderizacao(const RenderizacaoZpl &renderizacao, const QString &arquivo, QString *erro = nullptr);

} // namespace korva::zpl
