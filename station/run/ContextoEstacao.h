#pragma once

#include "FilaEsteira.h"
#include "ImpressaoErro.h"
#include "TextoDispositivo.h"
#include "UltimoValor.h"

#include <QMutex>
#include <QSqlRecord>
#include <QString>

#include <atomic>
#include <functional>

namespace korva::station {

// A value one thread writes and another reads whole.
template <typename T> class Guardado
{
public:
    T ler() const
    {
        QMutexLocker trava(&m_mutex);
        return m_valor;
    }
    void definir(T valor)
    {
        QMutexLocker trava(&m_mutex);
        m_valor = std::move(valor);
    }

private:
    mutable QMutex m_mutex;
    T m_valor {};
};

// What the station window shares with its reading thread: the receive fields the peripherals fill, the flags the
// thread raises for the window, and the window's rows the thread reads. Both hold it, so a window closed while
// its thread still finishes a box leaves everything the thread uses alive until the thread has ended.
struct ContextoEstacao
{
    // Receive fields: latest texts from the bar-code reader's and the scale's serial ports and the network scale;
    // every text, framed, from the Aplipack connection and from the Torfresma or WR Automação connections.
    UltimoValor vRetornoComPortLeitor;
    UltimoValor vRetornoComPortBalanca;
    UltimoValor vRetornossClientBalanca;
    FilaEsteira vRetornossClientAutomatizacao;
    FilaEsteira vRetornossServerAutomatizacao;
    // The conveyor text last taken for processing: a conveyor's text is taken only when it differs. It lives with
    // the window, so a text taken before a restart of the thread is not taken again after it.
    Guardado<QString> vControleValor;

    // The receive handlers: what the station does with data a peripheral delivers.
    void DataPacketLeitorPacket(const QString &pacote) { vRetornoComPortLeitor.definir(peripherals::aparar(pacote)); }
    void DataPacketBalancaPacket(const QString &pacote) { vRetornoComPortBalanca.definir(peripherals::aparar(pacote)); }
    void ssClientBalancaRead(const QString &texto) { vRetornossClientBalanca.definir(texto); }
    void ssClientAutomatizacaoRead(const TextoEsteira &texto) { vRetornossClientAutomatizacao.adicionar(texto); }
    void ssServerAutomatizacaoClientRead(const TextoEsteira &texto) { vRetornossServerAutomatizacao.adicionar(texto); }

    // Raised by the thread when it ends because of an error; read by the window once the thread has ended.
    std::atomic<bool> vErroThread { false };
    // Inspection-service number of the company of the box being processed, 0 when it has none.
    std::atomic<int> codigoSIF { 0 };
    // Handed to the Aplipack connection's connect and disconnect calls.
    std::atomic<int> codControleConexao { 0 };

    // The window's data: station name, current line (a row of the line list), its current manual-weighing process,
    // the company's production parameters and the station's peripheral parameters.
    Guardado<QString> nomeEstacao;
    Guardado<QSqlRecord> linhaAtual;
    Guardado<QSqlRecord> processoAtual;
    Guardado<QSqlRecord> parametros;
    Guardado<QSqlRecord> parametrosProducao;

    // Prints an error label (the line's layout and the station's printer, quantity, box number, language) and
    // tells whether the label job ran to its end. Called on the reading thread.
    std::function<bool(const DadosImpressaoErro &dados, int quantidade, const QString &numeroCaixa, double idioma)>
        ImpressaoErro = station::ImpressaoErro;
};

} // namespace korva::station
