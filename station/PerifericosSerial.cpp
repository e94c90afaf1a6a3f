#include "PerifericosSerial.h"

#include "AvisoPeriferico.h"
#include "ContextoEstacao.h"
#include "Error.h"
#include "PacketFramer.h"
#include "PortaSerial.h"
#include "RotinasPeriferico.h"
#include "TThreadLeitura.h"

#include <QLocale>
#include <QTcpSocket>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace korva::station {

using namespace korva::peripherals;

namespace {

// A pause that a stop request cuts short.
void pausar(std::stop_token parada, int milissegundos)
{
    if (milissegundos <= 0)
        return;
    std::mutex mutex;
    std::condition_variable_any condicao;
    std::unique_lock trava(mutex);
    condicao.wait_for(trava, parada, std::chrono::milliseconds(milissegundos), [] { return false; });
}

// A packet text of one character code; none for 0.
QString caracter(qint32 codigo)
{
    return codigo == 0 ? QString() : QString(QChar(char16_t(codigo)));
}

} // namespace

PerifericosSerial::PerifericosSerial(ContextoEstacao &contexto)
    : m_contexto(contexto)
    , m_dono(std::make_unique<QObject>())
{ }

PerifericosSerial::~PerifericosSerial() = default;

void PerifericosSerial::criarLeitor()
{
    ComPortLeitor = new PortaSerial(m_dono.get());
    ComPortLeitor->setObjectName(QStringLiteral("ComPortLeitor"));
    DataPacketLeitor = new PacketFramer(m_dono.get());
    ContextoEstacao *contexto = &m_contexto;
    QObject::connect(DataPacketLeitor, &PacketFramer::pacote, m_dono.get(),
        [contexto](const QString &pacote) { contexto->DataPacketLeitorPacket(pacote); });
}

void PerifericosSerial::criarBalanca()
{
    ComPortBalanca = new PortaSerial(m_dono.get());
    ComPortBalanca->setObjectName(QStringLiteral("ComPortBalanca"));
    DataPacketBalanca = new PacketFramer(m_dono.get());
    ssClientBalanca = new QTcpSocket(m_dono.get());
    ContextoEstacao *contexto = &m_contexto;
    QObject::connect(DataPacketBalanca, &PacketFramer::pacote, m_dono.get(),
        [contexto](const QString &pacote) { contexto->DataPacketBalancaPacket(pacote); });
    QTcpSocket *socket = ssClientBalanca;
    QObject::connect(socket, &QTcpSocket::readyRead, m_dono.get(),
        [contexto, socket] { contexto->ssClientBalancaRead(QString::fromLatin1(socket->readAll())); });
    // A failing network scale shows up as a box without weight; the socket error itself is only logged.
    QObject::connect(socket, &QTcpSocket::errorOccurred, m_dono.get(), [socket](QAbstractSocket::SocketError) {
        qCDebug(lcPeripherals) << "network scale:" << socket->errorString();
    });
    objBalanca = TBalanca();
}

void PerifericosSerial::CriaListaBalanca(int codigoEmpresa, const QString &estacao)
{
    if (m_listaCriada)
        return;
    m_listaCriada = true;
    for (const BalancasEstacao::PortaBalanca &porta : BalancasEstacao::listaBalanca(codigoEmpresa, estacao)) {
        TParametrizacaoPeriferico item;
        CarregarParametrizacaoPeriferico(codigoEmpresa, estacao, qint32(porta.ID_PARAMETRO_BALANCA_ITEM), item);
        if (item.balancaComunicacao == QLatin1String("S"))
            FListaDeBalanca.insert(porta.INDICE, new PortaSerial(m_dono.get()));
        else if (item.balancaComunicacao == QLatin1String("I"))
            FListaDeBalanca.insert(porta.INDICE, new QTcpSocket(m_dono.get()));
    }
}

void PerifericosSerial::SetarConfiguracaoLeitor()
{
    ConectarLeitor(ComPortLeitor, DataPacketLeitor, parametroPeriferico);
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
    objBalanca.setUtilizaProtocoloPrt1(p.protocoloBalancaPrix == 1);
    objBalanca.setTamanhoBuffer(qint16(p.TamanhoBuffer));
    objBalanca.setCaracterInicioString(p.CaracterInicio);
}

void PerifericosSerial::SetarConfiguracaoBalanca(const BalancasEstacao::Balanca &padrao)
{
    if (parametroPeriferico.balancaComunicacao == QLatin1String("S")) {
        DesconectarPeriferico(ssClientBalanca);
        // The list has no serial port at that position when the port's first item is not a serial scale: the
        // scale then keeps its own port, which the parameters point at the same device.
        if (auto *daLista = qobject_cast<PortaSerial *>(FListaDeBalanca.value(padrao.INDICE))) {
            ComPortBalanca = daLista;
            ComPortBalanca->setObjectName(QStringLiteral("ComPortBalanca"));
        }
        DataPacketBalanca->setInicio(caracter(parametroPeriferico.CaracterInicio));
        DataPacketBalanca->setFim(caracter(parametroPeriferico.CaracterFim));
        DataPacketBalanca->anexar(ComPortBalanca);
        if (ComPortBalanca->isOpen())
            ComPortBalanca->close();
        ConectarBalanca(ComPortBalanca, parametroPeriferico);
        parametroPeriferico.id_parametro_balanca_item = double(padrao.ID_PARAMETRO_BALANCA_ITEM);
        DetectarPortaBalanca(parametroPeriferico, ComPortBalanca);
    } else if (parametroPeriferico.balancaComunicacao == QLatin1String("I")
        && ssClientBalanca->state() != QAbstractSocket::ConnectedState) {
        DesconectarPeriferico(ComPortBalanca);
        ConectarBalanca(ssClientBalanca, parametroPeriferico);
        VerificarConexaoSocket(ssClientBalanca);
    }
}

void PerifericosSerial::fechar()
{
    DesconectarPeriferico(ComPortLeitor);
    DesconectarPeriferico(ComPortBalanca);
    DesconectarPeriferico(ssClientBalanca);
}

QString PerifericosSerial::LeituraGenerica(TThreadLeitura &thread, const QString &bruto)
{
    if (!thread.pesagemAtiva)
        return {};
    try {
        thread.Peso_Gravar = 0;
        pausar(thread.parada(), parametroPeriferico.TempoEspera);
        objBalanca.processarString(bruto);
        thread.Peso_Gravar = double(objBalanca.Peso());
        // Whether the interpreter calls it stable or not, the weight it holds is the reading.
        return textoDoNumero(objBalanca.Peso());
    } catch (const std::exception &erro) {
        avisar({ QStringLiteral("Erro na Rotina de Pesagem Genérica. Erro:") + messageOf(erro), TituloAdvertencia,
            TipoAviso::Erro });
        return {};
    }
}

void PerifericosSerial::limparBuffers()
{
    // The ports belong to the GUI thread; a call still pending when the components go is dropped with them.
    QMetaObject::invokeMethod(
        m_dono.get(),
        [this] {
            for (PortaSerial *porta : { ComPortLeitor, ComPortBalanca })
                if (porta && porta->isOpen())
                    porta->clear();
        },
        Qt::QueuedConnection);
}

QString PerifericosSerial::textoDoNumero(long double valor)
{
    QLocale local;
    local.setNumberOptions(QLocale::OmitGroupSeparator);
    return local.toString(double(valor), 'g', 15);
}

} // namespace korva::station
