#pragma once

#include "BalancasEstacao.h"
#include "TBalanca.h"
#include "TParametrizacaoPeriferico.h"

#include <QMap>
#include <QObject>

#include <atomic>
#include <memory>
#include <stop_token>

namespace korva::peripherals {
class LinkDispositivo;
class LinkSerial;
class LinkTcpCliente;
class PacketFramer;
} // namespace korva::peripherals

namespace korva::station {

struct ContextoEstacao;

// The bar-code reader and the scale of a station without conveyor: their links, the peripheral parameters of the
// station's scale and the weight interpreter. The links live on the GUI thread, which creates, opens and closes
// them; what they receive goes to the window's receive fields. The reading thread uses only the parameters
// (read-only once the thread runs), the interpreter and LeituraGenerica.
class PerifericosSerial
{
public:
    explicit PerifericosSerial(ContextoEstacao &contexto);
    ~PerifericosSerial();
    PerifericosSerial(const PerifericosSerial &) = delete;
    PerifericosSerial &operator=(const PerifericosSerial &) = delete;

    // GUI thread: ComPortLeitor and its packet framer.
    void criarLeitor();
    // GUI thread: ComPortBalanca and its packet framer, the network scale's link and the interpreter.
    void criarBalanca();
    // GUI thread: the framers on links made elsewhere (a test's in-memory links), with the parameters' packet
    // texts; the reader's link and the scale's link deliver to the receive fields from now on.
    void anexarLinks(peripherals::LinkDispositivo *leitor, peripherals::LinkDispositivo *balanca);

    // GUI thread: one link per distinct port of the station's scale items, a serial port for an item that talks
    // on one ("S") and a client connection for a network item ("I"); built once.
    void CriaListaBalanca(int codigoEmpresa, const QString &estacao);
    // GUI thread: opens the reader's port with the reader's settings and packet texts.
    void SetarConfiguracaoLeitor();
    // GUI thread: the interpreter's settings from the parameters.
    void SetarConfiguracaoBalancaGenerica();
    // GUI thread: opens the station's scale (the first default item): its serial port, found again by probing
    // (off the GUI thread) when the item asks for it, or its network link.
    void SetarConfiguracaoBalanca(const BalancasEstacao::Balanca &padrao);
    // GUI thread: closes the reader, the scale's port and the network scale.
    void fechar();

    // Reading thread: the weight (kilograms, as text in the locale's form) the interpreter takes from a raw scale
    // text, while the weighing window is open; empty otherwise. Sets pesoGravar.
    QString LeituraGenerica(std::stop_token parada, const QString &bruto, double &pesoGravar);
    // Reading thread: empties the receive and transmit buffers of the open reader and scale ports (on the GUI
    // thread, later).
    void limparBuffers();

    // A weight written as the station writes weights: the locale's decimal separator, no grouping, at most 15
    // significant digits.
    static QString textoDoNumero(long double valor);

    peripherals::TParametrizacaoPeriferico parametroPeriferico;
    bool parametrizado = false;
    peripherals::TBalanca objBalanca;
    // A weighing window is open; cleared from the GUI thread when the station stops.
    std::atomic<bool> pesagemAtiva { false };

    peripherals::LinkSerial *ComPortLeitor = nullptr;
    peripherals::PacketFramer *DataPacketLeitor = nullptr;
    // The scale's port: after SetarConfiguracaoBalanca, the scale list's entry of the station's scale.
    peripherals::LinkSerial *ComPortBalanca = nullptr;
    peripherals::PacketFramer *DataPacketBalanca = nullptr;
    peripherals::LinkTcpCliente *ssClientBalanca = nullptr;
    // By INDICE; a port whose first item talks neither serial nor network has no entry.
    QMap<int, peripherals::LinkDispositivo *> FListaDeBalanca;

private:
    void configurarFramerBalanca();

    ContextoEstacao &m_contexto;
    // Owns every link and framer, on the GUI thread.
    std::unique_ptr<QObject> m_dono;
    bool m_listaCriada = false;
};

} // namespace korva::station
