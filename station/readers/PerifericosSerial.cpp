/*
 * Builds and wires a station's bar-code reader and scale on the GUI thread. criarLeitor and
 * criarBalanca create the links and packet framers under m_dono and route framed packets and raw
 * network bytes into ContextoEstacao's handlers. CriaListaBalanca and the three Setar methods then
 * open them from parametroPeriferico, so that must be loaded first. The reading thread calls only
 * LeituraGenerica, which feeds a raw scale text to objBalanca while pesagemAtiva is set, and
 * limparBuffers, which posts its work back to the GUI thread. textoDoNumero formats every weight
 * the station writes.
 */
#include "PerifericosSerial.h"

#include "AvisoPeriferico.h"
#include "ContextoEstacao.h"
#include "Error.h"
#include "Espera.h"
#include "LinkSerial.h"
#include "LinkTcpCliente.h"
#include "PacketFramer.h"
#include "RotinasPeriferico.h"

#include <QLocale>

namespace korva::station {

using namespace korva::peripherals;

namespace {

// A packet text of one character code; none for 0.
QString caracter(qint32 codigo)
{
    // A code of 13, for example, gives a one-character text holding a carriage return.
    return codigo == 0 ? QString() : QString(QChar(char16_t(codigo)));
}

} // namespace

PerifericosSerial::PerifericosSerial(ContextoEstacao &contexto)
    : m_contexto(contexto)
    , m_dono(std::make_unique<QObject>())
{ }

// Destroying m_dono deletes, as their Qt parent, every link and framer created under it.
PerifericosSerial::~PerifericosSerial() = default;

void PerifericosSerial::criarLeitor()
{
    ComPortLeitor = new LinkSerial(m_dono.get());
    ComPortLeitor->porta().setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new PacketFramer(m_dono.get());
    // The connection is made with m_dono as its context, so it ends when the owner is destroyed.
    ContextoEstacao *contexto = &m_contexto;
    QObject::connect(DataPacketLeitor, &PacketFramer::pacote, m_dono.get(),
        [contexto](const QString &pacote) { contexto->DataPacketLeitorPacket(pacote); });
}

void PerifericosSerial::criarBalanca()
{
    ComPortBalanca = new LinkSerial(m_dono.get());
    ComPortBalanca->porta().setObjectName(QStringLiteral("ComPortBalanca"));
    DataPacketBalanca = new PacketFramer(m_dono.get());
    // The interpreter's stored positions count the scale's delimiters.
    DataPacketBalanca->setIncluirDelimitadores(true);
    // The network link is created even for a serial scale, so SetarConfiguracaoBalanca can close
    // whichever one is not used.
    ssClientBalanca = new LinkTcpCliente(m_dono.get());
    ContextoEstacao *contexto = &m_contexto;
    QObject::connect(DataPacketBalanca, &PacketFramer::pacote, m_dono.get(),
        [contexto](const QString &pacote) { contexto->DataPacketBalancaPacket(pacote); });
    // Network bytes skip the framer and go raw, read as Latin-1. The reading side frames them
    // later through the interpreter.
    QObject::connect(ssClientBalanca, &LinkDispositivo::recebido, m_dono.get(),
        [contexto](const QByteArray &dados) { contexto->ssClientBalancaRead(QString::fromLatin1(dados)); });
    // A failing network scale shows up as a box without weight; the link's error itself is only logged.
    QObject::connect(ssClientBalanca, &LinkDispositivo::erro, m_dono.get(),
        [](const QString &mensagem) { qCDebug(lcPeripherals) << "network scale:" << mensagem; });
    // The interpreter starts again from its defaults before SetarConfiguracaoBalancaGenerica sets
    // it up.
    objBalanca = TBalanca();
}

void PerifericosSerial::anexarLinks(LinkDispositivo *leitor, LinkDispositivo *balanca)
{
    // Only missing pieces are created, so anexarLinks works whether or not the create calls
    // already ran.
    if (!DataPacketLeitor)
        criarLeitor();
    if (!DataPacketBalanca)
        criarBalanca();
    // The packet texts are read from parametroPeriferico, so the parameters must be loaded before
    // this call.
    DataPacketLeitor->setInicio(parametroPeriferico.StringInicioLeitor);
    DataPacketLeitor->setFim(parametroPeriferico.StringFimLeitor);
    DataPacketLeitor->anexar(leitor);
    configurarFramerBalanca();
    DataPacketBalanca->anexar(balanca);
}

void PerifericosSerial::configurarFramerBalanca()
{
    DataPacketBalanca->setInicio(caracter(parametroPeriferico.CaracterInicio));
    DataPacketBalanca->setFim(caracter(parametroPeriferico.CaracterFim));
}

void PerifericosSerial::CriaListaBalanca(int codigoEmpresa, const QString &estacao)
{
    // A second call does nothing, even when it names a different company or station.
    if (m_listaCriada)
        return;
    m_listaCriada = true;
    for (const BalancasEstacao::PortaBalanca &porta : BalancasEstacao::listaBalanca(codigoEmpresa, estacao)) {
        TParametrizacaoPeriferico item;
        CarregarParametrizacaoPeriferico(codigoEmpresa, estacao, qint32(porta.ID_PARAMETRO_BALANCA_ITEM), item);
        // An item whose communication is neither "S" nor "I" adds no entry.
        if (item.balancaComunicacao == QLatin1String("S"))
            FListaDeBalanca.insert(porta.INDICE, new LinkSerial(m_dono.get()));
        else if (item.balancaComunicacao == QLatin1String("I"))
            FListaDeBalanca.insert(porta.INDICE, new LinkTcpCliente(m_dono.get()));
    }
}

void PerifericosSerial::SetarConfiguracaoLeitor()
{
    ConectarLeitor(*ComPortLeitor, DataPacketLeitor, parametroPeriferico);
}

void PerifericosSerial::SetarConfiguracaoBalancaGenerica()
{
    const TParametrizacaoPeriferico &p = parametroPeriferico;
    objBalanca.setPosicaoCaracterEstabilizacao(qint16(p.PosicoesInicioEstab));
    objBalanca.setCaracterPesoEstavel(p.CaracterEstab);
    objBalanca.setPosicaoInicioPeso(qint16(p.PosicoesInicioPeso));
    objBalanca.setTamanhoPeso(qint16(p.TamanhoString));
    objBalanca.setCasasDecimaisPeso(qint16(p.NumeroDecimais));
    objBalanca.setUtilizaEstabilizacaoBalanca(qint16(p.UtilizaEstabilizacaoBalanca));
    objBalanca.setQuantidadeVerificacoesPeso(qint16(p.QuantidadeVerificacaoPeso));
    // Only the value 1 turns the Prix protocol on; any other value turns it off.
    objBalanca.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    objBalanca.setTamanhoBuffer(qint16(p.TamanhoBuffer));
    objBalanca.setCaracterInicioString(p.CaracterInicio);
}

void PerifericosSerial::SetarConfiguracaoBalanca(const BalancasEstacao::Balanca &padrao)
{
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        // The network link is closed first, so only one scale source feeds the receive fields.
        DesconectarPeriferico(ssClientBalanca);
        // The list has no serial port at that position when the port's first item is not a serial scale: the
        // scale then keeps its own port, which the parameters point at the same device.
        LinkDispositivo *daLista = FListaDeBalanca.value(padrao.INDICE);
        // The type check is what makes the static_cast below valid; without it, a network entry
        // would be treated as a serial port.
        if (daLista && daLista->tipo() == LinkDispositivo::Tipo::Serial) {
            ComPortBalanca = static_cast<LinkSerial *>(daLista);
            ComPortBalanca->porta().setObjectName(QStringLiteral("ComPortBalanca"));
        }
        configurarFramerBalanca();
        DataPacketBalanca->anexar(ComPortBalanca);
        ConectarBalanca(*ComPortBalanca, parametroPeriferico);
        // The item id is set before DetectarPortaBalanca, which is handed these parameters.
        parametroPeriferico.id_parametro_balanca_item = double(padrao.ID_PARAMETRO_BALANCA_ITEM);
        DetectarPortaBalanca(parametroPeriferico, ComPortBalanca);
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I") && !ssClientBalanca->aberto()) {
        DesconectarPeriferico(ComPortBalanca);
        ConectarBalanca(*ssClientBalanca, parametroPeriferico);
        VerificarConexaoSocket(ssClientBalanca);
    }
}

void PerifericosSerial::fechar()
{
    // The flag is cleared first, so a LeituraGenerica call on the reading thread returns empty
    // from then on.
    pesagemAtiva = false;
    DesconectarPeriferico(ComPortLeitor);
    DesconectarPeriferico(ComPortBalanca);
    DesconectarPeriferico(ssClientBalanca);
}

QString PerifericosSerial::LeituraGenerica(std::stop_token parada, const QString &bruto, double &pesoGravar)
{
    // Outside a weighing window, pesoGravar is left as it was.
    if (!pesagemAtiva)
        return {};
    try {
        // The weight is zeroed before the pause, so a failure in the interpreter leaves 0 to be
        // recorded.
        pesoGravar = 0;
        // The wait lasts TempoEspera milliseconds and receives the stop token.
        pausar(parada, std::chrono::milliseconds(parametroPeriferico.TempoEspera));
        objBalanca.processarString(bruto);
        pesoGravar = double(objBalanca.Peso());
        // Whether the interpreter calls it stable or not, the weight it holds is the reading.
        return textoDoNumero(objBalanca.Peso());
    } catch (const std::exception &erro) {
        // The operator sees the error and an empty weight is returned, which the caller treats as
        // a box without weight.
        avisar({ QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + messageOf(erro), TituloAdvertencia,
            TipoAviso::Erro });
        return {};
    }
}

void PerifericosSerial::limparBuffers()
{
    // The links belong to the GUI thread; a call still pending when they go is dropped with them.
    QMetaObject::invokeMethod(
        m_dono.get(),
        [this] {
            // Either port may not exist yet, so each pointer is checked.
            for (LinkSerial *porta : { ComPortLeitor, ComPortBalanca })
                if (porta)
                    porta->limpar();
        },
        Qt::QueuedConnection);
}

QString PerifericosSerial::textoDoNumero(long double valor)
{
    // This uses the default locale. In one with comma decimals, 1234.5 becomes "1234,5", with no
    // grouping.
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    // With the 'g' format at 15 digits, trailing zeros are dropped, and values of 1e15 or more
    // switch to exponent form.
    return local.toString(double(valor), 'g', 15);
}

} // namespace korva::station
