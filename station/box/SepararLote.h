#pragma once

#include "CatalogoErros.h"

#include <QList>

#include <functional>

namespace korva::station {

struct DadosCaixa;
struct ExecucaoEstacao;
class SaidaCiclo;

// A pseudo-random integer with lo <= value < hi (hi > lo).
using Sorteio = std::function<int(int lo, int hi)>;

// The station's pseudo-random source, seeded from the clock.
Sorteio sorteioDoRelogio();

// What lot separation keeps from one box to the next while the reading thread runs: the sequence numbers of the
// current lot's sample boxes, drawn when this run opened the lot (none after a restart until the next lot).
struct AmostrasLote
{
    // The lot they were drawn for: another station's new lot gets none from this one.
    qint64 idLote = 0;
    QList<int> posicoes;
    Sorteio sorteio = sorteioDoRelogio();
};

// The sample positions of a new lot: `amostras` increasing box sequence numbers, at least two apart, each drawn
// from a window of (boxes in a full lot / amostras) values starting after the first box when that one is a sample
// (`primeira` 1) and two past the previous position. None when the product weighs nothing or no box is sampled.
QList<int> sortearPosicoes(
    int primeira, double pesoLimiteLote, double pesoLiquidoProduto, int amostras, const Sorteio &sorteio);

// Lot separation and sampling of a checked box, inside its transaction and before it is recorded: only for an
// order whose slaughter destination asks for it, and not for a sample pre-label already collected. Places the
// box's pre-label in the current lot or a new one and writes it; refuses the box when its order may take no more
// weight (ERROR_0021) or another started order must be finished first (ERROR_0022), both before writing anything,
// or, after writing, when it is a sample (ERROR_0020).
ErroCaixa SepararLote(const ExecucaoEstacao &execucao, DadosCaixa &caixa, SaidaCiclo &saida, AmostrasLote &amostras);

} // namespace korva::station
