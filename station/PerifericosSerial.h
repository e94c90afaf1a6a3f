#pragma once

#include "BalancasEstacao.h"
#include "TBalanca.h"
#include "TParametrizacaoPeriferico.h"

#include <QMap>
#include <QObject>
#include <QPointer>

#include <memory>

class QTcpSocket;

namespace korva::peripherals {
class PacketFramer;
class PortaSerial;
} // namespace korva::peripherals

namespace korva::station {

struct ContextoEstacao;
class TThreadLeitura;

// The bar-code reader and the scale of a station without conveyor: their ports and sockets, the peripheral
// parameters of the station's scale and the weight interpreter. The components live on the GUI thread, which
// creates, opens and closes them; what they receive goes to the window's receive fields. The reading thread uses
// only the parameters (read-only once the thread runs), the interpreter and LeituraGenerica.
class PerifericosSerial
{
public:
    explicit PerifericosSerial(ContextoEstacao &contexto);
    ~PerifericosSerial();
    PerifericosSerial(const PerifericosSerial &) = delete;
    PerifericosSerial &operator=(const PerifericosSerial &) = delete;

    // GUI thread: ComPortLeitor and its packet framer.
    void criarLeitor();
    // GUI thread: ComPortBalanca and its packet framer, the network scale's socket and the interpreter.
    void criarBalanca();

    // GUI thread: one component per distinct port of the station's scale items, a serial port for an item that
    // talks on one ("S") and a client socket for a network item ("I"); built once.
    void CriaListaBalanca(int codigoEmpresa, const QString &estacao);
    // GUI thread: opens the reader's port with the reader's settings and packet texts.
    void SetarConfiguracaoLeitor();
    // GUI thread: the interpreter's settings from the parameters.
    void SetarConfiguracaoBalancaGenerica();
    // GUI thread: opens the station's scale (the first default item): its serial port, found again by probing
    // when the item asks for it, or its network socket.
    void SetarConfiguracaoBalanca(const BalancasEstacao::Balanca &padrao);
    // GUI thread: closes the reader, the scale's port and the network scale.
    void fechar();

    // Reading thread: the weight (kilograms, as text in the locale's form) the interpreter takes from a raw scale
    // text, while the thread's weighing window is open; empty otherwise. Sets the thread's Peso_Gravar.
    QString LeituraGenerica(TThreadLeitura &thread, const QString &bruto);
    // Reading thread: empties the receive and transmit buffers of the open reader and scale ports (on the GUI
    // thread, later).
    void limparBuffers();

    // A weight written as the station writes weights: the locale's decimal separator, no grouping, at most 15
    // significant digits.
    static QString textoDoNumero(long double valor);

    peripherals::TParametrizacaoPeriferico parametroPeriferico;
    bool parametrizado = false;
    peripherals::TBalanca objBalanca;

    peripherals::PortaSerial *ComPortLeitor = nullptr;
    peripherals::PacketFramer *DataPacketLeitor = nullptr;
    // The scale's port: after SetarConfiguracaoBalanca, the scale list's entry of the station's scale.
    peripherals::PortaSerial *ComPortBalanca = nullptr;
    peripherals::PacketFramer *DataPacketBalanca = nullptr;
    QTcpSocket *ssClientBalanca = nullptr;
    // By INDICE; a port whose first item talks neither serial nor network has no entry.
    QMap<int, QObject *> FListaDeBalanca;

private:
    ContextoEstacao &m_contexto;
    // Owns every component, on the GUI thread.
    std::unique_ptr<QObject> m_dono;
    bool m_listaCriada = false;
};

} // namespace korva::station
