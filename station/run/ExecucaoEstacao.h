#pragma once

#include "LinhaProducao.h"

#include <QString>
#include <QVariant>

namespace korva::station {

struct ContextoEstacao;

// What one run of the station (from "Iniciar" to its stop) works with: built once on the GUI thread when the
// run starts and read-only afterwards, so the reading thread and the steps of its cycle read it freely.
struct ExecucaoEstacao
{
    // Conveyor supplier of the run ("Aplipack", "Asuan", "Torfresma", "WR Automação"; anything else is a station
    // with its own reader and scale). The line "TODAS" settles on one while the peripherals are opened.
    QString vEsteira;
    // The line chosen in the window.
    LinhaProducao linha;
    QString nomeEstacao;
    // The station's label printer (PORTA_IMPRESSORA_1 of its peripheral parameters).
    QString portaImpressora;
    // The production parameters of the line's company.
    ParametrosEmpresa parametros;
    // The process selected in the window: it narrows the orders and names the stock room.
    ProcessoEstacao processo;
    // 1 when a refused box gets an error label (the chosen line's; a box's own line decides for its box).
    int vImprimiEtiquetaErro = 0;
    // Configuration value "utiliza_rendimento", 0 when Null.
    QVariant utiliza_rendimento;
    // The company's habilitado_ue parameter equals 1.
    bool vHabilitado_UE = false;
};

// GUI thread: the run's values from what the window shows now (line, station, company parameters) and the
// plant's configuration.
ExecucaoEstacao montarExecucao(const ContextoEstacao &contexto);

} // namespace korva::station
