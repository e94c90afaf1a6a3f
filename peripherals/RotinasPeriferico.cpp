#include "RotinasPeriferico.h"

#include "AvisoPeriferico.h"
#include "Error.h"
#include "LeituraNumero.h"
#include "LinkSerial.h"
#include "LinkTcpCliente.h"
#include "PacketFramer.h"
#include "PastaPrivada.h"
#include "PortaSerial.h"
#include "Query.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTcpSocket>

#include <atomic>
#include <thread>

namespace korva::peripherals {

namespace {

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

QString entreAspas(const QString &texto)
{
    return QLatin1Char('"') + texto + QLatin1Char('"');
}

void avisoDispositivoDesconhecido()
{
    avisar({ QStringLiteral("Dispositivo desconhecido.\rEntre em contato com o suporte técnico!") });
}

// The module's temporary folder, made or checked private; throws korva::Error when it is refused.
QString pastaTemporaria()
{
    const QString pasta = localPastaPrivada(QStringLiteral("korva"));
    verificarPastaPrivada(pasta, QStringLiteral("pasta temporária"));
    return pasta + QLatin1Char('/');
}

// A port starts from the settings its last close stored; when the folder is refused, the port keeps its own settings
// and the operator is told why: a file found through someone else's folder is never read.
void carregarPortas(PortaSerial &porta)
{
    QString arquivo;
    try {
        arquivo = pastaTemporaria() + ArquivoPortas;
    } catch (const Error &erro) {
        avisar({ erro.message() });
        return;
    }
    porta.carregarConfiguracao(arquivo);
}

} // namespace

QString PastaTemporaria()
{
    try {
        return pastaTemporaria();
    } catch (const Error &erro) {
        qCWarning(lcPeripherals).noquote() << erro.message();
        return {};
    }
}

bool ConectarBalanca(LinkDispositivo &link, const TParametrizacaoPeriferico &parametro)
{
    DesconectarPeriferico(&link);

    switch (link.tipo()) {
    case LinkDispositivo::Tipo::Serial: {
        PortaSerial &porta = static_cast<LinkSerial &>(link).porta();
        if (parametro.Parametrizado) {
            porta.setPorta(parametro.PortaComunicacao);
            aplicarConfiguracao(&porta, parametro.BitsSegundos, parametro.BitsDados, parametro.BitsParada,
                parametro.Paridade, parametro.ControleFluxo, taxasBalanca);
        } else {
            carregarPortas(porta);
        }
        if (parametro.PortaComunicacao.isEmpty())
            return false;
        if (PortaExiste(porta.porta()))
            return link.abrir();
        avisar({ QStringLiteral("Porta de Comunicação parametrizada ") + entreAspas(porta.porta())
            + QStringLiteral(" não existe ou está indisponível.") });
        return false;
    }
    case LinkDispositivo::Tipo::TcpCliente: {
        auto &cliente = static_cast<LinkTcpCliente &>(link);
        // Ports above 32767 travel through the record's 16-bit field and come back whole here.
        const quint16 portaIp = quint16(parametro.balancaIpPorta);
        cliente.setEndereco(parametro.balancaIP, portaIp);
        QTcpSocket &socket = cliente.socket();
        if (!cliente.abrir() && socket.error() != QAbstractSocket::UnknownSocketError) {
            avisar({ QStringLiteral("Não foi possível abrir a porta de comunicação \"") + parametro.balancaIP
                + QLatin1Char(':') + QString::number(portaIp) + QLatin1Char('\r') + socket.errorString() });
        }
        return false;
    }
    default:
        avisoDispositivoDesconhecido();
        return false;
    }
}

bool ConectarLeitor(LinkDispositivo &link, PacketFramer *framer, TParametrizacaoPeriferico &parametro)
{
    if (link.tipo() != LinkDispositivo::Tipo::Serial) {
        avisoDispositivoDesconhecido();
        return false;
    }
    PortaSerial &porta = static_cast<LinkSerial &>(link).porta();
    DesconectarPeriferico(&link);
    if (!parametro.Parametrizado) {
        carregarPortas(porta);
        parametro.PortaComunicacaoLeitor = porta.porta();
    }
    if (parametro.PortaComunicacaoLeitor.isEmpty())
        return false;
    if (!PortaExiste(parametro.PortaComunicacaoLeitor)) {
        avisar({ QStringLiteral("Leitor Serial parametrizado ") + entreAspas(parametro.PortaComunicacaoLeitor)
            + QStringLiteral(" não existe ou está indisponível.") });
        return false;
    }
    if (parametro.Parametrizado) {
        porta.setPorta(parametro.PortaComunicacaoLeitor);
        aplicarConfiguracao(&porta, parametro.BitsSegundosLeitor, parametro.BitsDadosLeitor, parametro.BitsParadaLeitor,
            parametro.ParidadeLeitor, parametro.ControleFluxoLeitor, taxasLeitor);
    }
    if (!framer)
        return false;
    framer->setInicio(parametro.StringInicioLeitor);
    framer->setFim(parametro.StringFimLeitor);
    framer->anexar(&link);
    return link.abrir();
}

void DesconectarPeriferico(LinkDispositivo *link)
{
    if (link)
        link->fechar();
}

void GravarConfiguracaoPorta(LinkDispositivo &link, const QString &pasta, const QString &arquivo)
{
    if (link.tipo() != LinkDispositivo::Tipo::Serial)
        return;
    const QString destino = pasta.trimmed().isEmpty() ? PastaTemporaria() : pasta;
    if (destino.isEmpty())
        return;
    if (!static_cast<LinkSerial &>(link).porta().gravarConfiguracao(QDir(destino).filePath(arquivo)))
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

bool VerificarConexaoSocket(LinkTcpCliente *link)
{
    if (!link)
        return false;
    if (link->aguardarConexao(600))
        return true;
    avisar({ QStringLiteral("Porta de Comunicação parametrizada ") + entreAspas(link->descricao())
        + QStringLiteral(" não existe ou está indisponível.") });
    return false;
}

namespace {

// The serial settings a probe opens its own port with.
struct AjustesSerial
{
    qint32 taxa;
    QSerialPort::DataBits dados;
    QSerialPort::Parity paridade;
    QSerialPort::StopBits parada;
    QSerialPort::FlowControl fluxo;

    explicit AjustesSerial(const QSerialPort &porta)
        : taxa(porta.baudRate())
        , dados(porta.dataBits())
        , paridade(porta.parity())
        , parada(porta.stopBits())
        , fluxo(porta.flowControl())
    { }

    void aplicar(QSerialPort &porta) const
    {
        porta.setBaudRate(taxa);
        porta.setDataBits(dados);
        porta.setParity(paridade);
        porta.setStopBits(parada);
        porta.setFlowControl(fluxo);
    }
};

// Opens the named port on its own and gives the first text it sends within the probe's wait. Any thread.
QString sondar(const QString &nome, const AjustesSerial &ajustes)
{
    QSerialPort porta;
    porta.setPortName(dispositivoDaPorta(nome));
    ajustes.aplicar(porta);
    if (!porta.open(QIODevice::ReadWrite))
        return {};
    QDeadlineTimer prazo(124);
    QByteArray lido;
    while (lido.isEmpty() && !prazo.hasExpired()) {
        if (porta.bytesAvailable() == 0 && !porta.waitForReadyRead(int(prazo.remainingTime())))
            break;
        lido = porta.read(1024);
    }
    return QString::fromLatin1(lido);
}

// Reopens the link on a name; the probe found it or gave up there.
void reabrir(LinkSerial &link, const QString &nome)
{
    link.porta().close();
    link.porta().setPorta(nome);
    link.abrir();
}

// The probe of the scale's ports, on a thread of its own. It owns nothing of the caller's: its result is
// handed back to this object, which lives on the link's thread and goes with the link (waiting for the probe).
class DeteccaoPortaBalanca : public QObject
{
public:
    DeteccaoPortaBalanca(LinkSerial *link, TParametrizacaoPeriferico parametro, std::function<void()> concluido)
        : QObject(link)
        , m_link(link)
        , m_parametro(std::move(parametro))
        , m_concluido(std::move(concluido))
    { }

    ~DeteccaoPortaBalanca() override
    {
        m_cancelada = true;
        if (m_sonda.joinable())
            m_sonda.join();
    }

    void iniciar()
    {
        const QString configurada = m_link->porta().porta();
        const AjustesSerial ajustes(m_link->porta());
        m_link->porta().close();
        m_sonda = std::thread([this, configurada, ajustes] {
            QString lido = sondar(configurada, ajustes);
            QString numerada;
            for (int numero = 1; lido.isEmpty() && numero <= 20 && !m_cancelada; ++numero) {
                numerada = QStringLiteral("COM%1").arg(numero);
                lido = sondar(numerada, ajustes);
            }
            const bool achou = !lido.isEmpty();
            QMetaObject::invokeMethod(
                this, [this, configurada, numerada, achou] { concluir(configurada, numerada, achou); },
                Qt::QueuedConnection);
        });
    }

private:
    void concluir(const QString &configurada, const QString &numerada, bool achou)
    {
        reabrir(*m_link, numerada.isEmpty() ? configurada : numerada);
        if (!achou) {
            avisar({ QStringLiteral("Atenção! Balança não localizada! Verifique se a Balança está ligada e conectada "
                                    "na Estação de Trabalho!!") });
        } else if (!numerada.isEmpty() && numerada != m_parametro.PortaComunicacao) {
            try {
                GravarPortaSerialBalanca(m_parametro, numerada);
            } catch (const std::exception &erro) {
                qCWarning(lcPeripherals).noquote() << "scale port not stored:" << messageOf(erro);
            }
        }
        const auto concluido = std::move(m_concluido);
        deleteLater();
        if (concluido)
            concluido();
    }

    LinkSerial *m_link;
    TParametrizacaoPeriferico m_parametro;
    std::function<void()> m_concluido;
    std::atomic<bool> m_cancelada { false };
    std::thread m_sonda;
};

} // namespace

QString LerPorta(LinkSerial &link, const QString &nome)
{
    const AjustesSerial ajustes(link.porta());
    link.porta().close();
    const QString lido = sondar(nome, ajustes);
    // The link keeps the probe's text from its framer: it reopens after the probe has read.
    link.silenciar(true);
    reabrir(link, nome);
    link.porta().clear();
    link.silenciar(false);
    return lido;
}

void DetectarPortaBalanca(const TParametrizacaoPeriferico &parametro, LinkSerial *link, std::function<void()> concluido)
{
    if (parametro.detectar_porta_serial != 1 || !link) {
        if (concluido)
            concluido();
        return;
    }
    (new DeteccaoPortaBalanca(link, parametro, std::move(concluido)))->iniciar();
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
