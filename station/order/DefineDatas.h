#pragma once

#include <QDate>
#include <QDateTime>
#include <QVariant>

namespace korva::station {

struct DadosCaixa;

// The production day at a moment of the server's clock: the day before while the time of day ("HH:mm", compared
// as text) is still earlier than the company's day start hora_inicio_dia, else that date. No day start: the date.
QDate diaProducao(const QVariant &horaInicioDia, const QDateTime &agora);

// The box's dates from its company's day start, the server's clock and its order item: production date (the
// item's when it names one), slaughter date (the item's, else now), printed date (the item's label date, else the
// production date), and the movement type of production.
void DefineDatas(DadosCaixa &caixa);

} // namespace korva::station
