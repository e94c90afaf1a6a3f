/*
 * Holds the reading thread while the database connection is down. It retries once a second and
 * keeps the operator informed until the connection reopens or a stop is asked for.
 */
#include "AguardarBanco.h"

#include "Aliases.h"
#include "Espera.h"
#include "SaidaCiclo.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcBanco, "korva.station.database")

namespace korva::station {

using namespace std::chrono_literals;

void AguardarBanco(std::stop_token parada, SaidaCiclo &saida, const ConnectionLost &perda)
{
    qCWarning(lcBanco).noquote() << "database connection lost:" << perda.message();
    saida.bancoIndisponivel(perda.message());
    QString ultimoErro = perda.message();
    for (;;) {
        if (parada.stop_requested())
            throw perda;
        try {
            // A false from reopen is handled as the original loss, through the catch below.
            if (!db::Aliases::reopen(db::DataBase))
                throw perda;
            break;
        } catch (const ConnectionLost &ainda) {
            // Only a message that differs from the last one is logged, so a long outage repeats
            // nothing.
            if (ainda.message() != ultimoErro)
                saida.log(ainda.message());
            ultimoErro = ainda.message();
        }
        peripherals::pausar(parada, 1s);
    }
    qCInfo(lcBanco) << "database connection open again";
    saida.log(QStringLiteral("Conexão com o banco de dados restabelecida."));
    saida.processando();
}

} // namespace korva::station
