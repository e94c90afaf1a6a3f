#pragma once

#include "TEtiqueta.h"

#include <QString>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// A value brought to three decimals, halves away from zero, on the decimal value written (1.2345 gives 1.235
// although the nearest double lies below it).
double arredondarTara(double valor);

// The label job of a recorded box, from the box, its order and line, the run's process and the company's
// parameters. It prints only: the box is already registered. Gives the reprocessing and reclassification species
// their defaults on the box.
labels::TEtiqueta EtiquetaCaixa(
    const ExecucaoEstacao &execucao, DadosCaixa &caixa, int quantidade, const QString &numeroCaixa);

// The label job of a recorded box: fills the job, runs it on the label pool and waits for it. A job that cannot be
// created or waited for, or whose label was not printed, leaves ERROR_9992 in the box's error; the box stays
// recorded and the cycle's error path writes its one row and answers the conveyor.
void GravaCaixa(
    const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida, int quantidade, const QString &numeroCaixa);

} // namespace korva::station
