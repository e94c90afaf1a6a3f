#pragma once

#include <QDateTime>
#include <QString>

namespace korva::labels {

class TGeraEtiquetaTesteira;

// The checks of a label whose job asks for validation, run before the box is registered or printed: piece
// balance of traceability, factory code, production order, lot, product, pieces, tare, weight, order item state
// (closing a generic order's item that reaches its programmed quantity), language, stock horizon, expiry, yield
// control, reception balance and the raw-material return. The outcome is job.validouEtq; the first check that
// fails tells the operator why through job.relatar, and the return balance may add a second message. Database
// errors count as described at each check; the reception balance lets them end the job.
void ValidarDadosEtiqueta(TGeraEtiquetaTesteira &job);

// Numbers and dates as the messages show them, with the default locale: the shortest decimal form without
// grouping (integers without decimals), a fixed number of decimals with or without grouping, and "dd/MM/yyyy".
QString numeroMensagem(double valor);
QString numeroMensagem(double valor, int casas, bool agrupar = false);
QString dataMensagem(const QDateTime &data);

} // namespace korva::labels
