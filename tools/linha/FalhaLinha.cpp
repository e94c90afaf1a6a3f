/*
 * Puts one fault at a time to a running line and records what the station showed while it lasted.
 * Before preparar() runs, interpor() must have placed relays for any network fault. preparar()
 * checks each kind against what the run has and opens an admin connection for a database fault.
 * comecar() acts by kind and reaches fim() by a timer, the conveyor's pronto() or the failover
 * script's end; fim() emits terminou(). mostrado() fills the newest occurrence, relato() and
 * relatoJson() report all of them, and marcarPlanta() with conferirCaixas() compare the plant's
 * rows before and after the run.
 */
#include "FalhaLinha.h"

#include "AlimentadorLinha.h"
#include "Connection.h"
#include "Error.h"
#include "MedicaoLinha.h"
#include "Query.h"
#include "ReleRede.h"

#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <cstdio>

namespace korva::linha {

namespace {

// One table serves both deNome() and nomeDe(), so the names read from options and the names
// written in reports stay the same.
const QList<std::pair<FalhaLinha::Tipo, QLatin1String>> &nomes()
{
    static const QList<std::pair<FalhaLinha::Tipo, QLatin1String>> lista {
        { FalhaLinha::Banco, QLatin1String("banco") },
        { FalhaLinha::Impressora, QLatin1String("impressora") },
        { FalhaLinha::Esteira, QLatin1String("esteira") },
        { FalhaLinha::RedeBanco, QLatin1String("rede-banco") },
        { FalhaLinha::RedeEsteira, QLatin1String("rede-esteira") },
        { FalhaLinha::RedeImpressora, QLatin1String("rede-impressora") },
        { FalhaLinha::Failover, QLatin1String("failover") },
    };
    return lista;
}

bool deRede(FalhaLinha::Tipo tipo)
{
    return tipo == FalhaLinha::RedeBanco || tipo == FalhaLinha::RedeEsteira || tipo == FalhaLinha::RedeImpressora;
}

// Only meant for network kinds. Any other kind falls through to ParImpressora, so callers check
// deRede() first.
FalhaLinha::Par parDe(FalhaLinha::Tipo tipo)
{
    return tipo == FalhaLinha::RedeBanco  ? FalhaLinha::ParBanco
        : tipo == FalhaLinha::RedeEsteira ? FalhaLinha::ParEsteira
                                          : FalhaLinha::ParImpressora;
}

} // namespace

FalhaLinha::Tipo FalhaLinha::deNome(const QString &nome)
{
    for (const auto &[tipo, texto] : nomes())
        if (nome == texto)
            return tipo;
    return Nenhuma;
}

QString FalhaLinha::nomeDe(Tipo tipo)
{
    for (const auto &[essa, texto] : nomes())
        if (essa == tipo)
            return texto;
    return {};
}

// Turns the option form into the relay's command form: "lento=250" becomes "lento 250".
// "lento=abc", "lento=-5" and any unknown text give an empty string.
QString FalhaLinha::modoDeNome(const QString &nome)
{
    if (nome == QLatin1String("silencio") || nome == QLatin1String("corta"))
        return nome;
    bool ok = false;
    const int ms = nome.startsWith(QLatin1String("lento=")) ? nome.mid(6).toInt(&ok) : -1;
    return ok && ms >= 0 ? QStringLiteral("lento %1").arg(ms) : QString();
}

QString FalhaLinha::Falha::nome() const
{
    // Network faults carry their mode in the name, e.g. "rede-banco lento 250"; other kinds give
    // the bare name.
    return deRede(tipo) ? QStringLiteral("%1 %2").arg(nomeDe(tipo), modo) : nomeDe(tipo);
}

FalhaLinha::FalhaLinha(QObject *parent)
    : QObject(parent)
{ }

FalhaLinha::~FalhaLinha()
{
    // Each relay lives on the network thread, so it is deleted there, blocking until done, before
    // that thread is stopped.
    if (m_threadRede) {
        for (QList<sim::ReleRede *> &redes : m_redes)
            for (sim::ReleRede *rede : std::exchange(redes, {}))
                QMetaObject::invokeMethod(
                    rede, [rede] { delete rede; }, Qt::BlockingQueuedConnection);
        m_threadRede->quit();
        m_threadRede->wait();
    }
    if (m_conexaoAdmin.isEmpty())
        return;
    // A database fault still under way has left the plant refusing connections, so they are let in
    // again before the admin connection goes.
    if (m_emCurso && m_ocorrencias.last().falha.tipo == Banco)
        sessoes(true);
    QSqlDatabase::database(m_conexaoAdmin, false).close();
    QSqlDatabase::removeDatabase(m_conexaoAdmin);
}

quint16 FalhaLinha::interpor(
    Par par, const QString &host, quint16 porta, QString &erro, const QHostAddress &endereco, quint16 portaLocal)
{
    // The network thread is made on the first relay and shared by all later ones.
    if (!m_threadRede) {
        m_threadRede = std::make_unique<QThread>();
        m_threadRede->setObjectName(QStringLiteral("korva-linha rede"));
        m_threadRede->start();
    }
    auto *rede = new sim::ReleRede(host, porta);
    rede->moveToThread(m_threadRede.get());
    m_redes[par].append(rede);
    quint16 ouvindo = 0;
    // Runs on the relay's thread and blocks the caller, which is what makes capturing the locals
    // by reference valid. A caller on the network thread itself would deadlock.
    QMetaObject::invokeMethod(
        rede,
        [rede, &ouvindo, &erro, endereco, portaLocal] {
            if (rede->ouvir(portaLocal, endereco))
                ouvindo = rede->porta();
            else
                erro = rede->erro();
        },
        Qt::BlockingQueuedConnection);
    return ouvindo;
}

QString FalhaLinha::preparar(
    const QList<Tipo> &tipos, const QSqlDatabase &banco, ImpressoraMedida *impressora, AlimentadorLinha *alimentador)
{
    m_impressora = impressora;
    m_alimentador = alimentador;
    // Returns the reason for the first kind this run cannot take; an empty text means every kind
    // is ready.
    for (const Tipo tipo : tipos) {
        const QString opcao = QStringLiteral("--falha ") + nomeDe(tipo);
        // An empty command only asks whether a simulated conveyor is there to restart.
        if (tipo == Esteira && (!alimentador || !alimentador->comandoEsteira(QString())))
            return opcao + QStringLiteral(" needs a conveyor line the runner feeds");
        if (tipo == Impressora && !impressora)
            return opcao + QStringLiteral(" needs the runner's printer (not --impressora-da-estacao)");
        if (deRede(tipo) && m_redes[parDe(tipo)].isEmpty())
            return opcao + QStringLiteral(" found no way to put a network before its peer");
        if ((tipo == Banco || tipo == Failover || tipo == RedeBanco) && db::engineOf(banco) != db::Engine::Postgres)
            return opcao + QStringLiteral(" needs a PostgreSQL plant");
        if (tipo == Failover && m_standby.isEmpty())
            return opcao + QStringLiteral(" needs --standby, the folder of tools/sim/pg-standby.sh");
        // Only a database fault needs the admin connection, and it is opened once even if Banco is
        // listed twice.
        if (tipo != Banco || !m_conexaoAdmin.isEmpty())
            continue;
        m_banco = banco;
        QSqlQuery nome(banco);
        if (!nome.exec(QStringLiteral("SELECT current_database()")) || !nome.next())
            return nome.lastError().text();
        // The plant's database name is kept for ALTER DATABASE and for the pg_stat_activity
        // filter.
        m_nomeBanco = nome.value(0).toString();
        // A server's sessions are governed from another of its databases.
        m_conexaoAdmin = QStringLiteral("korva-linha-falha");
        QSqlDatabase admin = QSqlDatabase::cloneDatabase(banco, m_conexaoAdmin);
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (!admin.open())
            return opcao + QStringLiteral(": ") + admin.lastError().text();
    }
    return {};
}

void FalhaLinha::sessoes(bool aceitar)
{
    QSqlDatabase conexao = QSqlDatabase::database(m_conexaoAdmin, false);
    QString nome = m_nomeBanco;
    // Inner double quotes are doubled so the name stays a single quoted identifier.
    nome.replace(QLatin1Char('"'), QLatin1String("\"\""));
    const QString alterar = QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2")
                                .arg(nome, aceitar ? QStringLiteral("true") : QStringLiteral("false"));
    QSqlQuery admin(conexao);
    // Only a lost connection earns one reconnect and retry. Other errors are just logged below,
    // and the fault goes on regardless.
    if (!admin.exec(alterar) && db::connectionLost(conexao, admin.lastError())) {
        // Its server went away (a failover, a restart): the host list finds the primary there is now.
        admin = QSqlQuery();
        conexao.close();
        if (conexao.open())
            admin = QSqlQuery(conexao);
        admin.exec(alterar);
    }
    if (admin.lastError().isValid())
        qWarning("korva-linha: %s", qPrintable(admin.lastError().text()));
    // Letting sessions in again ends nothing, so only refusing goes on to terminate the open
    // sessions.
    if (aceitar)
        return;
    // The runner's own session on the plant is spared so its statements go on. If its pid cannot
    // be read, 0 excludes no backend and every session of the plant is ended.
    QSqlQuery meu(m_banco);
    const QString pid = meu.exec(QStringLiteral("SELECT pg_backend_pid()")) && meu.next() ? meu.value(0).toString()
                                                                                          : QStringLiteral("0");
    admin.prepare(QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                                 " WHERE datname = :banco AND pid <> :meu"));
    admin.bindValue(QStringLiteral(":banco"), m_nomeBanco);
    admin.bindValue(QStringLiteral(":meu"), pid.toInt());
    if (!admin.exec())
        qWarning("korva-linha: %s", qPrintable(admin.lastError().text()));
}

void FalhaLinha::rede(Par par, const QString &comando)
{
    // Every relay of the peer gets the command (a primary and its standby alike), one blocking
    // call each.
    for (sim::ReleRede *rede : std::as_const(m_redes[par]))
        QMetaObject::invokeMethod(
            rede,
            [rede, comando] {
                if (const QString erro = rede->comando(comando); !erro.isEmpty())
                    qWarning("korva-linha: %s", qPrintable(erro));
            },
            Qt::BlockingQueuedConnection);
}

void FalhaLinha::failover()
{
    // Stops the primary, waits the fault's time, promotes the standby; the fault is over once it is promoted.
    auto *script = new QProcess(this);
    script->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    script->setStandardOutputFile(QProcess::nullDevice());
    // Whatever the exit, the fault ends so the run moves on; a failed script is only logged.
    connect(script, &QProcess::finished, this, [this, script](int codigo, QProcess::ExitStatus estado) {
        if (estado != QProcess::NormalExit || codigo != 0)
            qWarning("korva-linha: the failover script ended with %d", codigo);
        script->deleteLater();
        fim();
    });
    // The length goes down to whole seconds for the script: 4800 ms waits 4 s.
    const int segundos = std::max(0, m_ocorrencias.last().falha.milissegundos / 1000);
    script->start(QStringLiteral("bash"),
        { QStringLiteral(KORVA_PG_STANDBY), QStringLiteral("failover"), m_standby, QString::number(segundos) });
}

bool FalhaLinha::comecar(const Falha &falha)
{
    // One fault at a time, and Nenhuma is refused; false starts nothing.
    if (m_emCurso || falha.tipo == Nenhuma)
        return false;
    m_emCurso = true;
    // The occurrence is recorded before acting. From here on, ocorrencias().last() is the current
    // fault for mostrado(), encerrar(), seguraAlimentacao() and failover().
    m_ocorrencias.append({ falha, Relogio::now(), {}, {}, {} });
    std::fprintf(stderr, "korva-linha: fault %s for %.1f s\n", qPrintable(falha.nome()), falha.milissegundos / 1000.0);
    switch (falha.tipo) {
    case Banco:
        // Refuses and ends the plant's sessions now, then lets them in again after the fault's
        // length.
        sessoes(false);
        QTimer::singleShot(falha.milissegundos, this, [this] {
            sessoes(true);
            fim();
        });
        break;
    case Impressora:
        m_impressora->ausentar(falha.milissegundos);
        QTimer::singleShot(falha.milissegundos, this, &FalhaLinha::fim);
        break;
    case Esteira:
        // The conveyor stays away for the length. The fault ends only on pronto(), so the
        // reconnection time is part of it.
        m_alimentador->comandoEsteira(QStringLiteral("reiniciar %1").arg(falha.milissegundos));
        // Back once the conveyor has its connection again.
        connect(m_alimentador, &AlimentadorLinha::pronto, this, &FalhaLinha::fim, Qt::SingleShotConnection);
        break;
    case RedeBanco:
    case RedeEsteira:
    case RedeImpressora: {
        const Par par = parDe(falha.tipo);
        rede(par, falha.modo);
        // Only a cut conveyor drops its connection and must wait for pronto(). A silent or slow
        // one, like the other peers, ends on the timer.
        const bool esperaEsteira = par == ParEsteira && falha.modo == QLatin1String("corta");
        QTimer::singleShot(falha.milissegundos, this, [this, par, esperaEsteira] {
            rede(par, QStringLiteral("normal"));
            // A cut conveyor is back once it has its connection again.
            if (esperaEsteira)
                connect(m_alimentador, &AlimentadorLinha::pronto, this, &FalhaLinha::fim, Qt::SingleShotConnection);
            else
                fim();
        });
        break;
    }
    case Failover:
        failover();
        break;
    case Nenhuma:
        break;
    }
    return true;
}

void FalhaLinha::fim()
{
    // Guarded so a timer or signal that arrives after encerrar() emits no terminou().
    if (!m_emCurso)
        return;
    m_emCurso = false;
    emit terminou();
}

void FalhaLinha::encerrar()
{
    if (!m_emCurso)
        return;
    // Only database and network faults are undone here. Printer, conveyor and failover faults run
    // their own course, and no terminou() is emitted.
    const Tipo tipo = m_ocorrencias.last().falha.tipo;
    if (tipo == Banco)
        sessoes(true);
    else if (deRede(tipo))
        rede(parDe(tipo), QStringLiteral("normal"));
    m_emCurso = false;
}

bool FalhaLinha::seguraAlimentacao() const
{
    if (!m_emCurso)
        return false;
    const Falha &falha = m_ocorrencias.last().falha;
    // A conveyor whose connection is down knows it and holds its boxes; into a silent or slow network it sends them.
    return falha.tipo == Esteira || (falha.tipo == RedeEsteira && falha.modo == QLatin1String("corta"));
}

void FalhaLinha::mostrado(const QString &texto, bool reacao)
{
    if (m_ocorrencias.isEmpty())
        return;
    Ocorrencia &ultima = m_ocorrencias.last();
    // Only the first reaction counts: one 2.35 s after the fault began stores 2.35, and later
    // reactions are listed only among the shown texts.
    if (reacao && !ultima.notada) {
        ultima.notada = milissegundos(Relogio::now() - ultima.inicio) / 1000.0;
        ultima.reacao = texto;
    }
    // Distinct texts only, and at most six per occurrence.
    if (!ultima.vistos.contains(texto) && ultima.vistos.size() < 6)
        ultima.vistos.append(texto);
}

QStringList FalhaLinha::relato(Relogio::time_point inicioRodada) const
{
    QStringList linhas;
    for (const Ocorrencia &ocorrencia : m_ocorrencias) {
        // Gives e.g. "fault banco at 12.3 s for 5.0 s: noticed after 1.2 s (…); shown: …".
        QString linha = QStringLiteral("fault %1 at %2 s for %3 s: ")
                            .arg(ocorrencia.falha.nome())
                            .arg(milissegundos(ocorrencia.inicio - inicioRodada) / 1000.0, 0, 'f', 1)
                            .arg(ocorrencia.falha.milissegundos / 1000.0, 0, 'f', 1);
        linha += ocorrencia.notada
            ? QStringLiteral("noticed after %1 s (%2)").arg(*ocorrencia.notada, 0, 'f', 1).arg(ocorrencia.reacao)
            : QStringLiteral("not noticed");
        if (!ocorrencia.vistos.isEmpty())
            linha += QStringLiteral("; shown: ") + ocorrencia.vistos.join(QStringLiteral(" | "));
        linhas << linha;
    }
    return linhas;
}

QJsonArray FalhaLinha::relatoJson(Relogio::time_point inicioRodada) const
{
    QJsonArray lista;
    // mode is null for non-network kinds, and noticed_after_s is null when the station never
    // reacted.
    for (const Ocorrencia &ocorrencia : m_ocorrencias)
        lista.append(QJsonObject {
            { QStringLiteral("kind"), nomeDe(ocorrencia.falha.tipo) },
            { QStringLiteral("mode"),
                deRede(ocorrencia.falha.tipo) ? QJsonValue(ocorrencia.falha.modo) : QJsonValue() },
            { QStringLiteral("at_s"), milissegundos(ocorrencia.inicio - inicioRodada) / 1000.0 },
            { QStringLiteral("seconds"), ocorrencia.falha.milissegundos / 1000.0 },
            { QStringLiteral("noticed_after_s"),
                ocorrencia.notada ? QJsonValue(*ocorrencia.notada) : QJsonValue(QJsonValue::Null) },
            { QStringLiteral("reaction"), ocorrencia.reacao },
            { QStringLiteral("shown"), QJsonArray::fromStringList(ocorrencia.vistos) },
        });
    return lista;
}

MarcaPlanta marcarPlanta()
{
    // The highest production id and the lote_entrada row count before the run. conferirCaixas()
    // counts from these marks.
    return { db::scalar(
                 QStringLiteral("SELECT coalesce(max(id_producao_automatica), 0) FROM korva_pcp.producao_automatica"))
                 .toLongLong(),
        db::scalar(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada")).toLongLong() };
}

ConferenciaCaixas conferirCaixas(const MarcaPlanta &antes, const QList<qint64> &preEtiquetasEnviadas)
{
    ConferenciaCaixas conferencia;
    conferencia.enviadas = preEtiquetasEnviadas.size();
    QSet<qint64> comLinha;
    QHash<qint64, int> gravacoes;
    db::Query linhas;
    linhas << "SELECT id_pre_etiqueta, id_lote_entrada, mensagem_erro FROM korva_pcp.producao_automatica"
           << "WHERE id_producao_automatica > :antes";
    // Only production rows written after the mark are looked at.
    linhas.bind(QStringLiteral("antes"), antes.producao).exec();
    while (linhas.next()) {
        const qint64 preEtiqueta = linhas.value(0).toLongLong();
        comLinha.insert(preEtiqueta);
        // A row counts as a recording only with this exact message; other rows only show the box
        // was seen.
        if (linhas.value(2).toString() == QLatin1String("Gerado Lote Entrada"))
            ++gravacoes[preEtiqueta];
    }
    for (const qint64 preEtiqueta : preEtiquetasEnviadas)
        conferencia.semLinha += comLinha.contains(preEtiqueta) ? 0 : 1;
    for (const int vezes : std::as_const(gravacoes))
        conferencia.gravadasDuasVezes += vezes > 1 ? 1 : 0;
    // A difference of counts, so it takes in lote_entrada rows added by anything during the run,
    // not only the fed boxes.
    conferencia.caixasNovas
        = db::scalar(QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada")).toLongLong() - antes.caixas;
    return conferencia;
}

} // namespace korva::linha
