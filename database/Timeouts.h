#pragma once

#include <QString>

namespace korva::db {

// Bounds on the station's waits, from the [timeouts] group of station.ini; a missing or non-positive value keeps
// the default. The defaults sit well above what a normal box takes, so that only a silent or stuck peer meets them.
struct Timeouts
{
    int statementMs = 30000;
    int lockMs = 15000;
    int idleInTransactionMs = 60000;
    // A silent server is noticed after keepaliveIdleS + 3 probes 2 s apart when idle, after userTimeoutMs when
    // sent data stays unacknowledged.
    int keepaliveIdleS = 5;
    int userTimeoutMs = 15000;
    // The reading thread's wait on a box's label job.
    int labelWaitMs = 30000;
    // A label layout's data SQL (plant data, run read-only): below the label wait, so that a slow layout fails its
    // label with its own message.
    int layoutSqlMs = 10000;

    static Timeouts current();

    // The station's own bound on a statement's answer: the server's bound and time for its answer to come.
    int respostaMs() const { return statementMs + 5000; }

    // libpq options of every PostgreSQL connection.
    QString connectOptions() const;
};

} // namespace korva::db
