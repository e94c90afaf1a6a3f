// korva-linha: runs one line of a plant without a window, as the station window runs it (the same reading thread,
// reader and box steps), fed by the line's simulated equipment, and prints what each box cost: the latency from
// its reading to its rows committed, to its label's bytes at the printer and to the conveyor's answer (p50, p99,
// max), boxes per second, refusals by error and database statements per box.
//
//   korva-linha --linha 3 --caixas 100                 # the demo's Torfresma line, boxes as fast as it takes them
//   korva-linha --linha 2 --caixas 50                  # the demo's Asuan line, on a simulated PLC of its own
//   korva-linha --linha 4 --segundos 60 --taxa 2 --json
//   korva-linha --postgres --host plant-db --user station1 --linha 3 --caixas 500 --criar-pre-etiquetas

#include "AlimentadorLinha.h"
#include "CaosLinha.h"
#include "CommonRoutines.h"
#include "Connection.h"
#include "ConsultasEstacao.h"
#include "Error.h"
#include "ExceptionGuard.h"
#include "FalhaLinha.h"
#include "Fornecedor.h"
#include "LinhaProducao.h"
#include "MedicaoLinha.h"
#include "MensagemEtiqueta.h"
#include "OpcoesLinha.h"
#include "PlantOptions.h"
#include "PoolEtiquetas.h"
#include "Query.h"
#include "Session.h"
#include "StationSettings.h"
#include "TThreadLeitura.h"

#include "AvisoPeriferico.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSettings>
#include <QSqlField>
#include <QTemporaryDir>
#include <QTimer>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace korva;
using namespace korva::linha;

namespace {

// Uso covers bad options, a line that cannot run and equipment or settings that cannot be set up.
// BancoFalhou is for a plant that cannot be opened or read. EstacaoFalhou is for a reading thread
// that cannot be built or that ended on an unexpected error.
enum Saida { Ok = 0, Uso = 1, BancoFalhou = 2, EstacaoFalhou = 3 };

// Ctrl+C or a TERM signal ends the run as its end would: the figures of the boxes so far are printed. The handler
// only writes a byte; the event loop reads it.
int sinalFd[2] = { -1, -1 };

// It is installed only after the socket pair exists and does nothing but write one byte to its
// write end. A failed write is ignored, since nothing more can be done in a signal handler.
void aoSinal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t escrito = ::write(sinalFd[1], &byte, 1);
}

// Every error and operator message goes to standard error with the program's prefix, which keeps
// standard output for the figures and the JSON.
void falhar(const QString &texto)
{
    std::fprintf(stderr, "korva-linha: %s\n", qPrintable(texto));
}

QJsonObject resumoJson(const Resumo &resumo)
{
    return { { QStringLiteral("boxes"), resumo.vezes }, { QStringLiteral("p50"), resumo.p50 },
        { QStringLiteral("p99"), resumo.p99 }, { QStringLiteral("max"), resumo.maximo },
        { QStringLiteral("mean"), resumo.media } };
}

// A summary with no boxes prints a dash instead of figures. The name is padded to 28 columns so
// the three figures line up under the heading printed before them.
void imprimirResumo(const char *nome, const Resumo &resumo)
{
    if (resumo.vezes == 0)
        std::printf("  %-28s %8s\n", nome, "-");
    else
        std::printf("  %-28s %8.1f %8.1f %8.1f   (%lld boxes)\n", nome, resumo.p50, resumo.p99, resumo.maximo,
            static_cast<long long>(resumo.vezes));
}

// The window's data for the line, as the window reads it when it opens and when a line is picked.
bool prepararContexto(station::ContextoEstacao &contexto, const Opcoes &opcoes, const QString &portaImpressora)
{
    // With repeated ids the last matching row wins. A line that is not among the user's leaves the
    // record empty, and the caller reports that.
    QSqlRecord linha;
    for (const QSqlRecord &registro : station::Consultas::linhasDoUsuario())
        if (registro.value(QStringLiteral("id_linha_producao")).toLongLong() == opcoes.linha)
            linha = registro;
    if (linha.isEmpty())
        return false;
    // An explicit station name overrides this machine's, and it selects the production parameters
    // read below.
    const QString estacao = opcoes.estacao.isEmpty() ? db::NomeEstacao() : opcoes.estacao;
    const QVariant empresa = linha.value(QStringLiteral("codigo_empresa"));
    contexto.linhaAtual.definir(linha);
    contexto.nomeEstacao.definir(estacao);
    contexto.parametros.definir(station::Consultas::parametrosEmpresa(empresa));
    QSqlRecord producao = station::Consultas::parametrosProducao(empresa, estacao);
    // The run's printer replaces the first printer port of the production parameters. The field is
    // appended first when the record lacks it, so that setValue has a column to write to.
    if (!portaImpressora.isEmpty()) {
        const QString campo = QStringLiteral("porta_impressora_1");
        if (producao.indexOf(campo) < 0)
            producao.append(QSqlField(campo, QMetaType(QMetaType::QString)));
        producao.setValue(campo, portaImpressora);
    }
    contexto.parametrosProducao.definir(producao);
    QSqlRecord processo;
    // With a negative processo the first manual process of the line is taken; otherwise the
    // process with the matching id is taken, the last one if the id repeats. When none is found
    // the record stays empty.
    for (const QSqlRecord &registro : station::Consultas::processosManuais(opcoes.linha)) {
        const qint64 id = registro.value(QStringLiteral("id_processo")).toLongLong();
        if ((opcoes.processo < 0 && processo.isEmpty()) || id == opcoes.processo)
            processo = registro;
    }
    contexto.processoAtual.definir(processo);
    contexto.codControleConexao = 10;
    return true;
}

// The station reaches its PLC by the server name of its parameters; the run's own PLC takes that name in a copy of
// the station settings that only this process reads, so the user's settings and a running demo stay as they are.
// An error text when the name cannot be pointed there.
QString apontarPlc(const QSqlRecord &producao, const QString &url, const QTemporaryDir &pasta, const QString &seguranca,
    const QString &certificado)
{
    // A server name is a key under opcServers/ in the station settings that maps to an address. A
    // URL, or any text with a slash, is already an address and cannot be redirected that way.
    const QString servidor = producao.value(QStringLiteral("plc_tag_server")).toString().trimmed();
    if (servidor.isEmpty())
        return QStringLiteral("the station's parameters name no PLC (plc_tag_server)");
    if (servidor.startsWith(QLatin1String("opc.tcp://"), Qt::CaseInsensitive) || servidor.contains(QLatin1Char('/')))
        return QStringLiteral("the station's PLC is the address %1, not a server name the run can point at its own "
                              "PLC: feed that PLC and run with --externo")
            .arg(servidor);
    if (!pasta.isValid())
        return QStringLiteral("no temporary folder for the run's station settings: ") + pasta.errorString();
    // The original file name is read before setPath moves the user-scope INI location into the
    // temporary folder. After the move, stationSettings() reads and writes the copy. A missing
    // original leaves the copy to start empty.
    const QString original = stationSettings()->fileName();
    const QString copia = pasta.filePath(QStringLiteral("korva/station.ini"));
    if (!QDir().mkpath(QFileInfo(copia).path()) || (QFileInfo::exists(original) && !QFile::copy(original, copia)))
        return QStringLiteral("the station settings %1 could not be copied").arg(original);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, pasta.path());
    const auto ajustes = stationSettings();
    ajustes->setValue(QStringLiteral("opcServers/") + servidor, url);
    if (!seguranca.isEmpty()) {
        // The run's PLC is trusted in a certificate folder of the run's own; the client's certificate too is the
        // run's.
        const QString pki = pasta.filePath(QStringLiteral("pki"));
        if (!QDir().mkpath(pki + QStringLiteral("/trusted"))
            || !QFile::copy(certificado, pki + QStringLiteral("/trusted/plc.pem")))
            return QStringLiteral("the run's PLC certificate %1 could not be trusted").arg(certificado);
        // Set in this process's environment, so it is seen by code in this process and by children
        // started after it.
        qputenv("KORVA_OPC_PKI", QFile::encodeName(pki));
        // seguranca is written as policy:mode. The text before the first colon is stored as the
        // policy and the rest as the mode, so A:B gives policy A and mode B.
        ajustes->setValue(QStringLiteral("opcServers/") + servidor + QStringLiteral("/policy"),
            seguranca.section(QLatin1Char(':'), 0, 0));
        ajustes->setValue(
            QStringLiteral("opcServers/") + servidor + QStringLiteral("/mode"), seguranca.section(QLatin1Char(':'), 1));
    }
    // sync writes the copy now, and status tells whether that worked. An empty string returned
    // means the PLC name points at the run's own PLC.
    ajustes->sync();
    return ajustes->status() == QSettings::NoError ? QString()
                                                   : QStringLiteral("the run's station settings could not be written");
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korva-linha"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Runs one production line of a plant without a window, fed by its simulated equipment, and "
                       "prints the latency of each box (p50, p99, max), boxes per second, refusals and statements "
                       "per box. Every box it records is a real box of the plant."));
    parser.addHelpOption();
    db::addPlantOptions(parser);
    adicionarOpcoes(parser);
    parser.process(app);

    Opcoes opcoes;
    // lerOpcoes fills opcoes and returns an error text; an empty text means the options can be
    // used.
    if (const QString erro = lerOpcoes(parser, opcoes); !erro.isEmpty()) {
        falhar(erro);
        return Uso;
    }

    db::PlantConfig config = db::plantConfigFrom(parser);
    FalhaLinha falha;
    // The faults the run may put: the one asked, or the chaos run's whole list where this run can take them.
    QList<FalhaLinha::Tipo> tipos;
    if (opcoes.caosMinutos > 0) {
        tipos << FalhaLinha::Esteira << FalhaLinha::RedeEsteira;
        // The printer gone is the network to it cut (connections refused): behind a relay, refusing its own port
        // would not refuse the station.
        if (!opcoes.impressoraDaEstacao)
            tipos << FalhaLinha::RedeImpressora;
        // Database faults are offered only on PostgreSQL, whose server is reached over a
        // connection that can be broken, while SQLite runs inside this process.
        if (config.engine == db::Engine::Postgres)
            tipos << FalhaLinha::Banco << FalhaLinha::RedeBanco;
        if (!opcoes.standby.isEmpty())
            tipos << FalhaLinha::Failover;
    } else if (opcoes.falha.tipo != FalhaLinha::Nenhuma)
        tipos << opcoes.falha.tipo;
    falha.definirStandby(opcoes.standby);
    // A network put between the station and a peer: the station is pointed at its end.
    const auto interpor = [&](FalhaLinha::Tipo tipo, FalhaLinha::Par par, const QString &host, quint16 &porta) {
        if (!tipos.contains(tipo))
            return true;
        QString erro;
        const quint16 ponta = falha.interpor(par, host, porta, erro);
        if (ponta == 0)
            falhar(QStringLiteral("--falha %1: %2").arg(FalhaLinha::nomeDe(tipo), erro));
        porta = ponta;
        return ponta != 0;
    };
    if (config.engine == db::Engine::Postgres && tipos.contains(FalhaLinha::RedeBanco)) {
        // A host list (a primary and its standby) gets a network to each, on loopback addresses of their own and one
        // port, as the list's hosts share theirs.
        const QStringList hosts = config.host.split(QLatin1Char(','), Qt::SkipEmptyParts);
        QStringList pontas;
        quint16 portaRede = 0;
        for (qsizetype i = 0; i < hosts.size(); ++i) {
            const QHostAddress endereco
                = hosts.size() == 1 ? QHostAddress(QHostAddress::LocalHost) : QHostAddress(quint32(0x7f000003 + i));
            QString erro;
            portaRede = falha.interpor(
                FalhaLinha::ParBanco, hosts.at(i).trimmed(), quint16(config.port), erro, endereco, portaRede);
            if (portaRede == 0) {
                falhar(QStringLiteral("--falha rede-banco: ") + erro);
                return Uso;
            }
            pontas << endereco.toString();
        }
        // The connection opened below goes through these networks, because the host list now names
        // their loopback ends.
        config.host = pontas.join(QLatin1Char(','));
        config.port = portaRede;
    }
    QSqlDatabase banco;
    QList<CaixaAlimentada> caixas;
    // Shared by the printer, reader and processor wrappers and by the completion callbacks. Some
    // of these run on the reading thread and some on the main thread, so they share it through a
    // shared_ptr.
    auto registro = std::make_shared<RegistroCaixas>();
    ImpressoraMedida impressora(registro);
    auto contexto = std::make_shared<station::ContextoEstacao>();
    QString semRodada;
    QString portaImpressora = impressora.porta();
    if (tipos.contains(FalhaLinha::RedeImpressora) && !opcoes.impressoraDaEstacao) {
        // impressora.porta() is host:port. The number after the colon is the port the network
        // forwards to, and the station is given the network's own end instead.
        quint16 porta = impressora.porta().section(QLatin1Char(':'), 1).toUShort();
        if (!interpor(FalhaLinha::RedeImpressora, FalhaLinha::ParImpressora, QStringLiteral("127.0.0.1"), porta))
            return Uso;
        portaImpressora = QStringLiteral("127.0.0.1:%1").arg(porta);
    }
    try {
        banco = db::openPlant(config, QStringLiteral("korva-linha"));
        if (!db::plantExists(banco))
            throw Error(db::noPlantMessage(config));
        const QString senhaPapel = qEnvironmentVariable("KORVA_ROLE_PASSWORD");
        db::Aliases::setRolePassword(senhaPapel);
        db::setUpSession(banco, opcoes.empresa, senhaPapel);
        db::Aliases::adopt(db::DataBase, banco);
        // With the station's own printer an empty port is passed, so the plant's printer port is
        // kept.
        if (!prepararContexto(*contexto, opcoes, opcoes.impressoraDaEstacao ? QString() : portaImpressora))
            semRodada = QStringLiteral("line %1 is not one of the user's lines").arg(opcoes.linha);
        if (semRodada.isEmpty() && !opcoes.externo) {
            // Without a box count the run asks for up to 100000 pre-labels, so a timed run ends by
            // --segundos rather than by running out of boxes. Pre-labels are created only when a
            // count was given.
            const int quantas = opcoes.caixas > 0 ? opcoes.caixas : 100000;
            caixas = caixasLivres(opcoes.linha, quantas, opcoes.criarPreEtiquetas && opcoes.caixas > 0);
            if (caixas.isEmpty())
                semRodada = QStringLiteral("line %1 has no free pre-label to feed (--criar-pre-etiquetas adds some)")
                                .arg(opcoes.linha);
            else if (opcoes.caixas > caixas.size()) {
                // Too few free pre-labels shrink the run instead of ending it: asked for 50 with
                // 30 free, it warns and runs 30.
                falhar(QStringLiteral("line %1 has %2 free pre-labels: %2 boxes instead of %3 (--criar-pre-etiquetas "
                                      "adds the missing ones)")
                           .arg(opcoes.linha)
                           .arg(caixas.size())
                           .arg(opcoes.caixas));
                opcoes.caixas = int(caixas.size());
            }
        }
    } catch (const std::exception &e) {
        falhar(messageOf(e));
        return BancoFalhou;
    }
    // Checked outside the try so that a line that cannot run exits with Uso rather than
    // BancoFalhou.
    if (!semRodada.isEmpty()) {
        falhar(semRodada);
        return Uso;
    }

    // No window: what the station would show the operator goes to standard error.
    // What the operator is shown during a fault is kept with it.
    const auto mostrar = [&falha](const QString &texto) {
        falhar(texto);
        // Queued, so falha records the text on its own thread whichever thread raised the message;
        // the lambda carries its own copy of texto.
        QMetaObject::invokeMethod(
            &falha, [&falha, texto] { falha.mostrado(texto, false); }, Qt::QueuedConnection);
    };
    // Uncaught exceptions, peripheral warnings and label messages, which the station would show in
    // its window, all pass through mostrar with a prefix that tells them apart.
    setExceptionHandler(
        [mostrar](QObject *, const std::exception &erro) { mostrar(QStringLiteral("error: ") + messageOf(erro)); });
    peripherals::instalarAvisador(
        [mostrar](const peripherals::AvisoPeriferico &aviso) { mostrar(QStringLiteral("warning: ") + aviso.texto); });
    labels::instalarExibidorMensagem([mostrar](const labels::MensagemEtiqueta &mensagem) {
        mostrar(QStringLiteral("label: ") + mensagem.texto + QLatin1Char(' ') + mensagem.detalhe);
    });

    const station::LinhaProducao linha = station::LinhaProducao::deRegistro(contexto->linhaAtual.ler());
    // Only the four known conveyor suppliers are kept. Any other value becomes empty, is treated
    // below as no TCP conveyor, and is reported as an empty supplier.
    const QString fornecedor = station::Fornecedor::Torfresma == linha.fornecedor_esteira_automat
            || station::Fornecedor::WRAutomacao == linha.fornecedor_esteira_automat
            || station::Fornecedor::Aplipack == linha.fornecedor_esteira_automat
            || station::Fornecedor::Asuan == linha.fornecedor_esteira_automat
        ? linha.fornecedor_esteira_automat
        : QString();

    const bool asuan = fornecedor == station::Fornecedor::Asuan;
    if (!opcoes.fifoPlc.isEmpty() && !asuan) {
        falhar(QStringLiteral("--plc-fifo feeds an Asuan line; line %1 is not one").arg(opcoes.linha));
        return Uso;
    }
    std::unique_ptr<AlimentadorLinha> alimentador;
    QTemporaryDir pastaRodada;
    quint16 porta = opcoes.porta;
    if (!opcoes.externo) {
        // A non-zero --porta overrides the line's automation port.
        const quint16 portaEstacao = porta ? porta : quint16(linha.port_automatizacao);
        // A conveyor that connects to the station reaches it through the network, when one is put between them.
        quint16 portaEsteira = portaEstacao;
        // An Asuan line talks to a PLC, not to a TCP conveyor. An Aplipack feeder opens a port of
        // its own: it is passed 0 and its port is read back after it starts. For the other
        // suppliers the network is put on the station's port before the feeder starts.
        const bool tcp = !fornecedor.isEmpty() && !asuan;
        if (tcp && fornecedor != station::Fornecedor::Aplipack
            && !interpor(FalhaLinha::RedeEsteira, FalhaLinha::ParEsteira, QStringLiteral("127.0.0.1"), portaEsteira))
            return Uso;
        // Without a TCP conveyor, a chaos run drops the conveyor faults because there is no
        // connection to break; a single fault asked for by name stays.
        if (!tcp)
            tipos.removeIf([&](FalhaLinha::Tipo tipo) {
                return opcoes.caosMinutos > 0 && (tipo == FalhaLinha::Esteira || tipo == FalhaLinha::RedeEsteira);
            });
        // The feeder is handed the PLC's FIFO on an Asuan line and the reader's FIFO on any other
        // line.
        alimentador = std::make_unique<AlimentadorLinha>(fornecedor,
            fornecedor == station::Fornecedor::Aplipack ? quint16(0) : portaEsteira,
            asuan ? opcoes.fifoPlc : opcoes.fifoLeitor, caixas);
        // With no PLC FIFO on an Asuan line the feeder starts a simulated PLC. A PLC security
        // setting asks that PLC to accept secured connections only, and its log goes into the
        // run's temporary folder when that folder exists.
        if (asuan && opcoes.fifoPlc.isEmpty()) {
            std::fprintf(stderr, "korva-linha: starting the simulated PLC\n");
            if (!opcoes.segurancaPlc.isEmpty())
                alimentador->opcoesPlc
                    = QStringList { QStringLiteral("--seguranca"), QStringLiteral("--somente-seguro") };
            if (pastaRodada.isValid())
                alimentador->noticiasPlc = pastaRodada.filePath(QStringLiteral("plc.log"));
        }
        if (!alimentador->iniciar()) {
            falhar(alimentador->erro());
            return Uso;
        }
        if (fornecedor == station::Fornecedor::Aplipack) {
            // The station is pointed at the port the Aplipack feeder opened, or at the end of the
            // network put in front of that port.
            porta = alimentador->porta();
            if (!interpor(FalhaLinha::RedeEsteira, FalhaLinha::ParEsteira, QStringLiteral("127.0.0.1"), porta))
                return Uso;
        }
        // A non-empty URL means the run started a PLC of its own, and the station's PLC server
        // name is redirected to that URL.
        if (const QString url = alimentador->urlPlc(); !url.isEmpty()) {
            if (const QString erro = apontarPlc(contexto->parametrosProducao.ler(), url, pastaRodada,
                    opcoes.segurancaPlc, alimentador->certificadoPlc());
                !erro.isEmpty()) {
                falhar(erro);
                return Uso;
            }
        }
    }

    // An externo run has no feeder whose conveyor could be broken, so a chaos run drops the
    // conveyor faults there too.
    if (opcoes.externo && opcoes.caosMinutos > 0)
        tipos.removeIf(
            [](FalhaLinha::Tipo tipo) { return tipo == FalhaLinha::Esteira || tipo == FalhaLinha::RedeEsteira; });
    // preparar receives the printer only when the run measures its own, and the feeder only when
    // one exists; the feeder is null in an externo run.
    if (const QString erro
        = falha.preparar(tipos, banco, opcoes.impressoraDaEstacao ? nullptr : &impressora, alimentador.get());
        !erro.isEmpty()) {
        falhar(erro);
        return Uso;
    }
    // Taken before the first box, so the check after the run compares the plant's rows against
    // this mark.
    const MarcaPlanta marca = marcarPlanta();

    QPointer<station::TThreadLeitura> thread;
    try {
        // Each reader is the supplier's reader wrapped to time its steps into registro. When a
        // port is set, the line's automation host and port become loopback and that port, so the
        // station connects to the feeder or to the network's end.
        const auto fabricaLeitor
            = [registro, porta, asuan](station::ExecucaoEstacao &execucao,
                  station::ContextoEstacao &contextoThread) -> std::unique_ptr<station::LeitorCaixa> {
            if (porta) {
                execucao.linha.port_automatizacao = porta;
                execucao.linha.host_automatizacao = QStringLiteral("127.0.0.1");
            }
            return std::make_unique<LeitorMedido>(
                station::criarLeitorFornecedor(execucao, contextoThread), registro, asuan);
        };
        // Copied into a local so the factory, which the thread keeps, captures a bool and not
        // opcoes.
        const bool semEtiqueta = opcoes.semEtiqueta;
        const auto fabricaProcessador = [registro, semEtiqueta]() -> std::unique_ptr<station::ProcessadorCaixa> {
            return std::make_unique<ProcessadorMedido>(
                semEtiqueta ? station::criarProcessadorCaixaSemEtiqueta() : station::criarProcessadorCaixa(), registro);
        };
        // Building the thread can throw; that ends the run with EstacaoFalhou before any equipment
        // is fed.
        thread = new station::TThreadLeitura(contexto, fabricaLeitor, fabricaProcessador);
    } catch (const std::exception &e) {
        falhar(QStringLiteral("the station did not start: ") + messageOf(e));
        return EstacaoFalhou;
    }
    // The commit of a recorded box is the moment its label job opens; the handler runs on the reading thread.
    QObject::connect(
        thread, &station::TThreadLeitura::monitoragem, thread,
        [registro](const QString &mensagem) {
            // Direct, so the moment is marked when the message is emitted and not when an event
            // loop later delivers it.
            if (inicioEtiqueta(mensagem))
                registro->gravada();
        },
        Qt::DirectConnection);

    // The statement counter is process-wide. It is read here, after setup, so statements per box
    // count only what the run itself does.
    const quint64 idasAntes = db::Query::idasAoBanco();
    QElapsedTimer relogio;
    // Reset when the run really starts; this first value is used only when the equipment never
    // connects.
    Relogio::time_point inicioRodada = Relogio::now();
    bool iniciado = false;
    // The run's time is over: no box is fed any more, and the run ends once the boxes sent are answered.
    bool acabouTempo = false;
    const auto alimentar = [&] {
        if (alimentador && !falha.seguraAlimentacao() && !acabouTempo)
            alimentador->proxima();
    };
    // The run is over when the requested number of boxes has completed. After the time has run
    // out, it is over once every box sent is answered, or at once when there is no feeder. With
    // --caixas 100 the hundredth completion ends it.
    const auto terminou = [&] {
        const qsizetype concluidas = registro->quantasConcluidas();
        return (opcoes.caixas > 0 && concluidas >= opcoes.caixas)
            || (acabouTempo && (!alimentador || concluidas >= alimentador->enviadas()));
    };
    bool falhaAgendada = false;
    QTimer ritmo;
    // A serial station drops a reader text that comes before it waits for the next box (its receive fields are
    // emptied as each box starts): there the next box goes once the station waits, elsewhere once it answered.
    const bool alimentaAoEsperar = !opcoes.fifoLeitor.isEmpty();
    std::unique_ptr<CaosLinha> caos;
    if (opcoes.caosMinutos > 0)
        caos = std::make_unique<CaosLinha>(falha, tipos, opcoes.semente);
    // Called on the reading thread as each box ends. The refusal code is the error text up to its
    // first colon. The rest runs queued on the main thread, where the counters and timers live.
    registro->aoConcluir = [&](const MarcasCaixa &caixa) {
        const QString recusa = caixa.codigoErro == 0 ? QString() : caixa.erro.section(QLatin1Char(':'), 0, 0);
        QMetaObject::invokeMethod(
            &app,
            [&, recusa] {
                if (!recusa.isEmpty())
                    falha.mostrado(QStringLiteral("refused ") + recusa, true);
                // A chaos run schedules its own faults as boxes complete. Otherwise the fault
                // starts once, falhaAtrasoMs after the falhaApos-th completion: with 20 and 500,
                // it starts half a second after the twentieth box.
                if (caos)
                    caos->caixaConcluida();
                else if (!falhaAgendada && registro->quantasConcluidas() >= opcoes.falhaApos) {
                    falhaAgendada = true;
                    QTimer::singleShot(opcoes.falhaAtrasoMs, &falha, [&] { falha.comecar(opcoes.falha); });
                }
                // Without a rate, the next box is sent as soon as one is answered, keeping one box
                // in flight; with a reader FIFO, aoEsperar does that instead.
                if (terminou())
                    app.quit();
                else if (opcoes.taxa == 0 && !alimentaAoEsperar)
                    alimentar();
            },
            Qt::QueuedConnection);
    };
    // A box is fed only when every box sent has been answered, so a wait signal that arrives while
    // a box is still out feeds nothing.
    if (alimentaAoEsperar && opcoes.taxa == 0)
        registro->aoEsperar = [&] {
            QMetaObject::invokeMethod(
                &app,
                [&] {
                    if (iniciado && !terminou() && registro->quantasConcluidas() == alimentador->enviadas())
                        alimentar();
                },
                Qt::QueuedConnection);
        };
    // Guarded so the clock, the timers and the first feed start only once, however often this is
    // called.
    const auto comecar = [&] {
        if (iniciado)
            return;
        iniciado = true;
        relogio.start();
        inicioRodada = Relogio::now();
        if (caos)
            caos->iniciar();
        if (opcoes.segundos > 0)
            QTimer::singleShot(int(opcoes.segundos * 1000), &app, [&] {
                acabouTempo = true;
                ritmo.stop();
                // A fault under way lets go of the boxes it holds; those the station has not answered within a
                // while are the check's to tell.
                falha.encerrar();
                if (terminou())
                    app.quit();
                else
                    QTimer::singleShot(30000, &app, &QCoreApplication::quit);
            });
        // A rate in boxes per second becomes a timer interval: 2 gives 500 ms and 0.5 gives 2000
        // ms. Rates above 1000 floor the interval at 1 ms.
        if (opcoes.taxa > 0) {
            QObject::connect(&ritmo, &QTimer::timeout, &app, alimentar);
            ritmo.start(std::max(1, int(1000.0 / opcoes.taxa)));
        }
        alimentar();
    };
    // With a feeder the run starts when its equipment is ready; in an externo run it starts at
    // once.
    if (alimentador)
        QObject::connect(alimentador.get(), &AlimentadorLinha::pronto, &app, comecar);
    else
        comecar();
    // Without a rate, feeding only follows answers, so a box fed here restarts that chain once the
    // fault is over.
    QObject::connect(&falha, &FalhaLinha::terminou, &app, [&] {
        std::fprintf(stderr, "korva-linha: the fault is over\n");
        if (opcoes.taxa == 0 && !terminou())
            alimentar();
    });
    QTimer progresso;
    // Every 5 s a progress line is printed; before the start, it reports that the run is still
    // waiting for the equipment.
    QObject::connect(&progresso, &QTimer::timeout, &app, [&] {
        if (!relogio.isValid())
            std::fprintf(stderr, "korva-linha: waiting for the line's equipment to connect\n");
        else
            std::fprintf(stderr, "korva-linha: %lld boxes, %.0f s\n",
                static_cast<long long>(registro->quantasConcluidas()), double(relogio.elapsed()) / 1000.0);
    });
    progresso.start(5000);
    std::unique_ptr<QSocketNotifier> sinais;
    // When the pair cannot be made no handler is installed, and Ctrl+C or TERM keep their default
    // effect of ending the process without printing the figures.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sinalFd) == 0) {
        sinais = std::make_unique<QSocketNotifier>(sinalFd[0], QSocketNotifier::Read);
        QObject::connect(sinais.get(), &QSocketNotifier::activated, &app, [] {
            char byte = 0;
            [[maybe_unused]] const ssize_t lido = ::read(sinalFd[0], &byte, 1);
            QCoreApplication::quit();
        });
        std::signal(SIGINT, aoSinal);
        std::signal(SIGTERM, aoSinal);
    }
    // The thread ending, for any reason, also ends the event loop, and the figures are printed.
    QObject::connect(thread, &QThread::finished, &app, &QCoreApplication::quit);
    // Only a status saying something is unavailable is recorded as shown to the operator during a
    // fault.
    QObject::connect(thread, &station::TThreadLeitura::statusAlterado, &falha, [&falha](const QString &status) {
        if (status.contains(u"indisponível"))
            falha.mostrado(status, true);
    });

    thread->LimparDadosCaixa();
    thread->start();
    app.exec();
    // Measured from the start of the run; it stays zero when the equipment never connected, which
    // also makes the rate below zero.
    const double segundos = relogio.isValid() ? double(relogio.elapsed()) / 1000.0 : 0;
    // Ended here too for runs stopped by count, signal or thread end rather than by time.
    falha.encerrar();
    // Read before the thread is stopped, so statements made while shutting down are not counted
    // per box.
    const quint64 idas = db::Query::idasAoBanco() - idasAntes;
    const bool erroNaThread = contexto->vErroThread;

    // "Parar": the reader lets go of its devices, the thread ends after its current box.
    if (thread) {
        thread->DesconectarThread();
        thread->solicitarParada();
        QDeadlineTimer prazo(30000);
        // The wait ends when the QPointer goes null as the thread object is deleted, or after 30
        // s, processing events meanwhile so the thread's finishing can be delivered.
        while (thread && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // The label pool is closed after the thread stops, so label jobs opened by the last boxes are
    // given time to end.
    labels::PoolEtiquetas::padrao().encerrar(10000);

    const QList<MarcasCaixa> concluidas = registro->concluidas();
    const Latencias lat = latencias(concluidas);
    const QMap<QString, int> recusas = recusasPorCodigo(concluidas);
    // A box with error code zero was recorded; every other completion counts as a refusal under
    // its code.
    qsizetype gravadas = 0;
    for (const MarcasCaixa &caixa : concluidas)
        gravadas += caixa.codigoErro == 0 ? 1 : 0;
    // What the plant's rows say of the boxes fed: each has a row, none was recorded twice.
    ConferenciaCaixas conferencia;
    // The check needs the pre-labels the feeder sent, so it runs only when there is a feeder. If
    // it fails, the failure is reported and the figures are still printed.
    if (alimentador) {
        try {
            conferencia = conferirCaixas(marca, alimentador->preEtiquetasEnviadas());
        } catch (const std::exception &e) {
            falhar(QStringLiteral("the rows could not be checked: ") + messageOf(e));
        }
    }
    // Both ratios are zero instead of a division by zero when no time elapsed or no box completed.
    const double porSegundo = segundos > 0 ? double(concluidas.size()) / segundos : 0;
    const double idasPorCaixa = concluidas.isEmpty() ? 0 : double(idas) / double(concluidas.size());

    if (opcoes.json) {
        QJsonObject recusasJson;
        for (auto it = recusas.cbegin(); it != recusas.cend(); ++it)
            recusasJson.insert(it.key(), it.value());
        // The fault key holds the --falha value only for a single fault that happened, and is null
        // otherwise; a chaos run's faults are listed under faults.
        const QJsonObject saida {
            { QStringLiteral("line"), opcoes.linha },
            { QStringLiteral("engine"), db::engineName(config.engine) },
            { QStringLiteral("supplier"), fornecedor },
            { QStringLiteral("labels"), !opcoes.semEtiqueta },
            { QStringLiteral("boxes"), concluidas.size() },
            { QStringLiteral("recorded"), gravadas },
            { QStringLiteral("seconds"), segundos },
            { QStringLiteral("boxes_per_second"), porSegundo },
            { QStringLiteral("statements_per_box"), idasPorCaixa },
            { QStringLiteral("label_jobs"), opcoes.impressoraDaEstacao ? QJsonValue() : impressora.trabalhos() },
            { QStringLiteral("refusals"), recusasJson },
            { QStringLiteral("latency_ms"),
                QJsonObject { { QStringLiteral("committed"), resumoJson(lat.gravacao) },
                    { QStringLiteral("label_at_printer"), resumoJson(lat.etiqueta) },
                    { QStringLiteral("answer"), resumoJson(lat.resposta) } } },
            { QStringLiteral("thread_error"), erroNaThread },
            { QStringLiteral("fault"),
                falha.aconteceu() && !caos ? parser.value(QStringLiteral("falha")) : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("faults"), falha.relatoJson(inicioRodada) },
            { QStringLiteral("check"),
                QJsonObject { { QStringLiteral("sent"), conferencia.enviadas },
                    { QStringLiteral("without_row"), conferencia.semLinha },
                    { QStringLiteral("recorded_twice"), conferencia.gravadasDuasVezes },
                    { QStringLiteral("boxes_added"), conferencia.caixasNovas } } },
        };
        std::printf("%s\n", QJsonDocument(saida).toJson(QJsonDocument::Compact).constData());
    } else {
        // The text report puts the same figures as the JSON in columns, in milliseconds.
        std::printf("line %lld (%s) on %s, %s: %lld boxes in %.1f s, %.2f boxes/s; %lld accepted\n",
            static_cast<long long>(opcoes.linha), qPrintable(linha.descricao),
            qPrintable(db::engineName(config.engine)), opcoes.semEtiqueta ? "without labels" : "with labels",
            static_cast<long long>(concluidas.size()), segundos, porSegundo, static_cast<long long>(gravadas));
        std::printf("  latency from the reading (ms)     p50      p99      max\n");
        imprimirResumo("rows committed", lat.gravacao);
        imprimirResumo("label at the printer", lat.etiqueta);
        imprimirResumo("conveyor answer", lat.resposta);
        std::printf("  statements per box: %.1f\n", idasPorCaixa);
        if (!opcoes.impressoraDaEstacao)
            std::printf("  label jobs at the printer: %d (%d while no box waited for one)\n", impressora.trabalhos(),
                registro->etiquetasAvulsas());
        for (auto it = recusas.cbegin(); it != recusas.cend(); ++it)
            std::printf("  refused %s: %d\n", qPrintable(it.key()), it.value());
        if (falha.aconteceu() && !caos)
            std::printf("  fault after %lld boxes\n", static_cast<long long>(opcoes.falhaApos));
        for (const QString &linhaFalha : falha.relato(inicioRodada))
            std::printf("  %s\n", qPrintable(linhaFalha));
        if (alimentador)
            std::printf("  check: %lld sent, %lld without a row, %lld recorded twice, %lld boxes added to the plant\n",
                static_cast<long long>(conferencia.enviadas), static_cast<long long>(conferencia.semLinha),
                static_cast<long long>(conferencia.gravadasDuasVezes), static_cast<long long>(conferencia.caixasNovas));
        if (erroNaThread)
            std::printf("  the reading thread ended on an unexpected error (ERROR_9999)\n");
    }
    db::Aliases::release(db::DataBase);
    // A thread that ended on an unexpected error fails the run even when every box was recorded.
    return erroNaThread ? EstacaoFalhou : Ok;
}
