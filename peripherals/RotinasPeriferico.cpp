#include "RotinasPeriferico.h"

#include "AvisoPeriferico.h"
#include "LeituraNumero.h"
#include "PacketFramer.h"
#include "PortaSerial.h"
#include "Query.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSignalBlocker>
#include <QTcpServer>
#include <QTcpSocket>

namespace korva::peripherals {

namespace {

const QString ArquivoPortas = QStringLiteral("PORT.INI");
const char *const PortaPedida = "korvaPortaPedida";

const QList<qint32> taxasBalanca { 110, 300, 600, 1200, 2400, 4800, 9600, 14400, 19200, 38400, 56000, 57600, 115200,
    128000, 256000 };
const QList<qint32> taxasLeitor { 2400, 4800, 9600, 14400, 19200, 38400 };

// Record values outside the accepted ones leave the port's own setting, except stop bits, where anything but 1
// and 1.5 means two.
void aplicarConfiguracao(PortaSerial *porta, qint32 taxa, qint32 dados, double parada, TParidadePeriferico paridade,
    TControleFluxo fluxo, const QList<qint32> &taxasAceitas)
{
    if (taxasAceitas.contains(taxa))
        porta->setBaudRate(taxa);
    if (dados >= 5 && dados <= 8)
        porta->setDataBits(QSerialPort::DataBits(dados));
    if (parada == 1.0)
        porta->setStopBits(QSerialPort::OneStop);
    else if (parada == 1.5)
        porta->setStopBits(QSerialPort::OneAndHalfStop);
    else
        porta->setStopBits(QSerialPort::TwoStop);
    switch (paridade) {
    case ppNenhum:
        porta->setParity(QSerialPort::NoParity);
        break;
    case ppPar:
        porta->setParity(QSerialPort::EvenParity);
        break;
    case ppImpar:
        porta->setParity(QSerialPort::OddParity);
        break;
    case ppMarca:
        porta->setParity(QSerialPort::MarkParity);
        break;
    case ppEspaco:
        porta->setParity(QSerialPort::SpaceParity);
        break;
    }
    switch (fluxo) {
    case cfNenhum:
        porta->setFlowControl(QSerialPort::NoFlowControl);
        break;
    case cfHardware:
        porta->setFlowControl(QSerialPort::HardwareControl);
        break;
    case cfSoftware:
        porta->setFlowControl(QSerialPort::SoftwareControl);
        break;
    }
}

bool abrir(PortaSerial *porta)
{
    if (!porta->open(QIODevice::ReadWrite))
        return false;
    porta->clear();
    return true;
}

QString entreAspas(const QString &texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

void avisoDispositivoDesconhecido()
{
    avisar({ QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!") });
}

} // namespace

QString PastaTemporaria()
{
    const QString pasta = QDir(QDir::tempPath()).filePath(QStringLiteral("korva")) + QLatin1Char('/');
    QDir().mkpath(pasta);
    return pasta;
}

bool ConectarBalanca(QObject *componente, const TParametrizacaoPeriferico &parametro)
{
    PastaTemporaria();
    DesconectarPeriferico(componente);

    if (auto *porta = qobject_cast<PortaSerial *>(componente)) {
        if (parametro.Parametrizado) {
            porta->setPorta(parametro.PortaComunicacao);
            aplicarConfiguracao(porta, parametro.BitsSegundos, parametro.BitsDados, parametro.BitsParada,
                parametro.Paridade, parametro.ControleFluxo, taxasBalanca);
        } else {
            porta->carregarConfiguracao(PastaTemporaria() + ArquivoPortas);
        }
        if (parametro.PortaComunicacao.isEmpty())
            return false;
        if (PortaExiste(porta->porta()))
            return abrir(porta);
        avisar({ QStringLiteral("Porta de Comunicação parametrizada ") + entreAspas(porta->porta())
            + QStringLiteral(" não existe ou está indisponível.") });
        return false;
    }

    if (auto *socket = qobject_cast<QTcpSocket *>(componente)) {
        // Ports above 32767 travel through the record's 16-bit field and come back whole here.
        const quint16 portaIp = quint16(parametro.balancaIpPorta);
        socket->abort();
        conectarSocket(socket, parametro.balancaIP, portaIp);
        if (socket->state() == QAbstractSocket::UnconnectedState
            && socket->error() != QAbstractSocket::UnknownSocketError) {
            avisar({ QStringLiteral("Não foi possível abrir a porta de comunicação \"") + parametro.balancaIP
                + QLatin1Char(':') + QString::number(portaIp) + QLatin1Char('\r') + socket->errorString() });
        }
        return false;
    }

    avisoDispositivoDesconhecido();
    return false;
}

bool ConectarLeitor(QObject *componente, PacketFramer *framer, TParametrizacaoPeriferico &parametro)
{
    auto *porta = qobject_cast<PortaSerial *>(componente);
    if (!porta) {
        avisoDispositivoDesconhecido();
        return false;
    }
    PastaTemporaria();
    DesconectarPeriferico(porta);
    if (!parametro.Parametrizado) {
        porta->carregarConfiguracao(PastaTemporaria() + ArquivoPortas);
        parametro.PortaComunicacaoLeitor = porta->porta();
    }
    if (parametro.PortaComunicacaoLeitor.isEmpty())
        return false;
    if (!PortaExiste(parametro.PortaComunicacaoLeitor)) {
        avisar({ QStringLiteral("Leitor Serial parametrizado ") + entreAspas(parametro.PortaComunicacaoLeitor)
            + QStringLiteral(" não existe ou está indisponível.") });
        return false;
    }
    if (parametro.Parametrizado) {
        porta->setPorta(parametro.PortaComunicacaoLeitor);
        aplicarConfiguracao(porta, parametro.BitsSegundosLeitor, parametro.BitsDadosLeitor, parametro.BitsParadaLeitor,
            parametro.ParidadeLeitor, parametro.ControleFluxoLeitor, taxasLeitor);
    }
    if (!framer)
        return false;
    framer->setInicio(parametro.StringInicioLeitor);
    framer->setFim(parametro.StringFimLeitor);
    framer->anexar(porta);
    return abrir(porta);
}

void DesconectarPeriferico(QObject *componente)
{
    if (auto *porta = qobject_cast<QSerialPort *>(componente)) {
        if (!porta->isOpen())
            return;
        GravarConfiguracaoPorta(porta, QString(), ArquivoPortas);
        porta->clear();
        porta->close();
        return;
    }
    if (auto *socket = qobject_cast<QAbstractSocket *>(componente)) {
        if (socket->state() != QAbstractSocket::UnconnectedState)
            socket->abort();
        return;
    }
    if (auto *servidor = qobject_cast<QTcpServer *>(componente)) {
        if (!servidor->isListening())
            return;
        const auto clientes = servidor->findChildren<QTcpSocket *>(Qt::FindDirectChildrenOnly);
        for (QTcpSocket *cliente : clientes)
            cliente->abort();
        servidor->close();
    }
}

void GravarConfiguracaoPorta(QObject *componente, const QString &pasta, const QString &arquivo)
{
    const auto *porta = qobject_cast<PortaSerial *>(componente);
    if (!porta)
        return;
    const QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
    if (!porta->gravarConfiguracao(QDir(destino).filePath(arquivo)))
        qCWarning(lcPeripherals) << "port settings not stored in" << destino;
}

bool PortaExiste(const QString &porta)
{
    const QString dispositivo = dispositivoDaPorta(porta);
    if (dispositivo.isEmpty())
        return false;
    QSerialPort teste;
    teste.setPortName(dispositivo);
    const bool abriu = teste.open(QIODevice::ReadWrite);
    teste.close();
    return abriu;
}

void conectarSocket(QTcpSocket *socket, const QString &host, quint16 porta)
{
    socket->setProperty(PortaPedida, porta);
    socket->connectToHost(host, porta);
}

bool VerificarConexaoSocket(QTcpSocket *socket)
{
    if (!socket)
        return false;
    if (socket->state() == QAbstractSocket::HostLookupState || socket->state() == QAbstractSocket::ConnectingState)
        socket->waitForConnected(600);
    if (socket->state() == QAbstractSocket::ConnectedState)
        return true;
    const QVariant pedida = socket->property(PortaPedida);
    const quint16 porta = pedida.isValid() ? quint16(pedida.toUInt()) : socket->peerPort();
    avisar({ QStringLiteral("Porta de Comunicação parametrizada ")
        + entreAspas(socket->peerName() + QLatin1Char(':') + QString::number(porta))
        + QStringLiteral(" não existe ou está indisponível.") });
    return false;
}

QString LerPorta(PortaSerial *porta, const QString &nome)
{
    porta->close();
    porta->setPorta(nome);
    // The probe reads for itself: a framer on the port would take the text first.
    const QSignalBlocker silencio(porta);
    if (!porta->open(QIODevice::ReadWrite))
        return {};
    QDeadlineTimer prazo(124);
    QByteArray lido;
    while (lido.isEmpty()) {
        if (porta->bytesAvailable() == 0 && !porta->waitForReadyRead(int(prazo.remainingTime())))
            break;
        lido = porta->read(1024);
        if (prazo.hasExpired())
            break;
    }
    return QString::fromLatin1(lido);
}

void DetectarPortaBalanca(const TParametrizacaoPeriferico &parametro, PortaSerial *porta)
{
    if (parametro.detectar_porta_serial != 1 || !porta)
        return;
    QString lido = LerPorta(porta, porta->porta());
    QString numerada;
    for (int numero = 1; lido.isEmpty() && numero <= 20; ++numero) {
        numerada = QStringLiteral("COM%1").arg(numero);
        lido = LerPorta(porta, numerada);
    }
    if (lido.isEmpty()) {
        avisar({ QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada na "
                                "Estação de Trabalho!!") });
        return;
    }
    if (!numerada.isEmpty() && numerada != parametro.PortaComunicacao)
        GravarPortaSerialBalanca(parametro, numerada);
}

void GravarPortaSerialBalanca(const TParametrizacaoPeriferico &parametro, const QString &porta)
{
    if (porta.trimmed().isEmpty())
        return;
    db::Query q;
    q << "SELECT pkg_parametro_balanca_item_setar_porta_serial_balanca(:p_id_parametro_balanca_item, :p_porta) AS ok"
      << "  FROM dual";
    q.bind(QStringLiteral("p_id_parametro_balanca_item"), parametro.id_parametro_balanca_item.toDouble())
        .bind(QStringLiteral("p_porta"), porta)
        .exec();
}

double TextoParaNumero(const QString &texto, double padrao)
{
    const QChar separador = separadorDecimalLocal();
    QString numero = texto;
    // The other mark is taken for digit grouping.
    numero.remove(separador == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(','));
    long double valor = 0;
    return lerNumero(numero, separador, valor) ? double(valor) : padrao;
}

} // namespace korva::peripherals
