#pragma once

#include <QDateTime>
#include <QString>

namespace korva::painel {

class ProducaoPlanta;

// The plant's figures in the Prometheus text format (version 0.0.4): the day's boxes by line, refusals by line and
// code (counters that start again at midnight, as a counter may), and each line's cycle over the last hour as a
// summary with its p50 and p99.
QString metricasPainel(const ProducaoPlanta &producao, const QDateTime &agora);

// A label value as the format wants it: backslash, double quote and line feed escaped.
QString rotuloMetrica(const QString &valor);

} // namespace korva::painel
