#pragma once

#include "FalhaLinha.h"

#include <QString>

class QCommandLineParser;

namespace korva::linha {

// What a run of korva-linha is asked to do, from its command line.
struct Opcoes
{
    qint64 linha = 0;
    int caixas = 0;
    double segundos = 0;
    double taxa = 0;
    int empresa = 1;
    quint16 porta = 0;
    // The manual-weighing process; -1: the line's first, as the window picks it.
    qint64 processo = -1;
    bool json = false;
    bool semEtiqueta = false;
    bool impressoraDaEstacao = false;
    bool externo = false;
    bool criarPreEtiquetas = false;
    QString fifoLeitor;
    QString fifoPlc;
    // The run's own PLC secured: "Basic256Sha256:SignAndEncrypt"; empty: security None.
    QString segurancaPlc;
    QString estacao;
    FalhaLinha::Falha falha;
    qsizetype falhaApos = 0;
    int falhaAtrasoMs = 0;
    QString standby;
    // A chaos run: its minutes (0: none) and its generator's seed.
    double caosMinutos = 0;
    quint32 semente = 1;
};

// The runner's own options (beside the plant's), on the parser.
void adicionarOpcoes(QCommandLineParser &parser);
// Reads the options; an error text when they do not make a run.
QString lerOpcoes(const QCommandLineParser &parser, Opcoes &opcoes);

} // namespace korva::linha
