#include "RetratosEstacao.h"

#include "RegistroRetratos.h"
#include "TF_ProducaoAutomatizada.h"

#include <QComboBox>
#include <QCoreApplication>

namespace korva::station {

namespace {

std::unique_ptr<QWidget> janelaDoDia(bool executando)
{
    auto janela = std::make_unique<TF_ProducaoAutomatizada>();
    // Shown here already, so that the line list is loaded before a line is chosen.
    janela->show();
    janela->escolherLinha(janela->DBLookupComboBox1->findText(QStringLiteral("TODAS")));
    janela->btnatualizarClick();
    if (executando) {
        janela->btnInicioClick();
        // The thread's first status arrives through the event queue.
        QCoreApplication::processEvents();
        // Whoever drops the window waits for its thread, which was told to stop when the window went.
        QObject::connect(janela.get(), &QObject::destroyed, [] { TThreadLeitura::encerrarTodas(10000); });
    }
    return janela;
}

} // namespace

void registrarRetratosEstacao(RegistroRetratos &registro)
{
    registro.adicionar(QStringLiteral("station"), QStringLiteral("station window: the day's rows of every line"),
        [] { return janelaDoDia(false); });
    registro.adicionar(QStringLiteral("station-running"),
        QStringLiteral("station window running, waiting for a box, with the day's rows"),
        [] { return janelaDoDia(true); });
}

} // namespace korva::station
