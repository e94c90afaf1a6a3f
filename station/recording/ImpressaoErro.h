#pragma once

#include "TEtiqueta.h"

#include <QSqlRecord>
#include <QString>

namespace korva::station {

// What an error label takes from the box's line and the station.
struct DadosImpressaoErro
{
    // PORTA_IMPRESSORA_1 of the station's peripheral parameters.
    QString portaImpressora;
    // ID_LAYOUT_PRE_ETQ_ERRO of the box's line.
    double idLayoutPreEtqErro = 0;
    // The station name the window shows.
    QString nomeEstacao;

    // From the box's line record (Q_LinhaProducao) and the station's peripheral parameters (Q_ParametrosProducao).
    static DadosImpressaoErro de(
        const QSqlRecord &linhaProducao, const QSqlRecord &parametrosProducao, const QString &nomeEstacao);
};

// The label job of an error label: printing only, through the line's error layout, as a spool job (it takes the
// print lock only around its writes), in the given language (0: 14).
labels::TEtiqueta EtiquetaErro(
    const DadosImpressaoErro &dados, int quantidade, const QString &numeroCaixa, double idioma);

// Prints an error label and waits for its job (AguardarEtiqueta): true when the label was printed, false when the job could not be
// created, failed, printed nothing or did not end in time. Runs on the reading thread; it reads the connected company on the caller's
// connection.
bool ImpressaoErro(const DadosImpressaoErro &dados, int quantidade, const QString &numeroCaixa, double idioma);

} // namespace korva::station
