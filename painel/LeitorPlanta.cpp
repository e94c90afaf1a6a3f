/*
 * A review timer calls ler(true); a poll timer or a database notice (through a short single-shot
 * timer) calls ler(false). ler takes the server clock, reloads the whole day when its date
 * changes, and otherwise adds rows read by time window (review) or by id (new rows) into
 * ProducaoPlanta, keeping m_ultimoId as the highest id seen. Failures mark the plant unavailable
 * and the next review retries.
 */
#include "LeitorPlanta.h"

#include "Aliases.h"
#include "Connection.h"
#include "Error.h"

#include <QLoggingCategory>
#include <QSqlDriver>

Q_LOGGING_CATEGORY(lcLeitor, "korva.painel", QtInfoMsg)

namespace korva::painel {

namespace {

// How far back a review reads again: longer than a station's transaction may stay open.
constexpr int janelaRevisaoS = 5 * 60;

} // namespace

LeitorPlanta::LeitorPlanta(const QString &alias, const Ajustes &ajustes, QObject *parent)
    : QObject(parent)
    , m_alias(alias)
    , m_ajustes(ajustes)
    , m_consultas(alias)
    , m_producao(ajustes.ultimasCaixas, ajustes.paradaSegundos)
{
    m_consulta.setInterval(ajustes.consultaMs);
    m_revisao.setInterval(ajustes.revisaoMs);
    m_agrupamento.setSingleShot(true);
    m_agrupamento.setInterval(ajustes.agrupamentoMs);
    connect(&m_consulta, &QTimer::timeout, this, [this] {
        try {
            // Reads only once a day is loaded and the highest id moved; an exception is ignored
            // here.
            if (m_diaCarregado && m_consultas.maiorId() != m_ultimoId)
                lerNovos();
        } catch (const std::exception &) {
            // The review reports it and tries again.
        }
    });
    connect(&m_revisao, &QTimer::timeout, this, &LeitorPlanta::revisar);
    connect(&m_agrupamento, &QTimer::timeout, this, &LeitorPlanta::lerNovos);
}

void LeitorPlanta::iniciar()
{
    // PostgreSQL gets notices and no poll timer; any other engine polls.
    m_avisado = db::engineOf(db::Aliases::database(m_alias)) == db::Engine::Postgres;
    // The first review loads the day before any timer runs.
    revisar();
    m_revisao.start();
    if (!m_avisado)
        m_consulta.start();
}

QDateTime LeitorPlanta::agora() const
{
    // Before any successful clock read, the local clock is used instead.
    return m_agora.isValid() ? m_agora.addMSecs(m_desdeAgora.elapsed()) : QDateTime::currentDateTime();
}

void LeitorPlanta::lerNovos()
{
    ler(false);
}

void LeitorPlanta::revisar()
{
    ler(true);
}

bool LeitorPlanta::acrescentar(const QList<RegistroProducao> &registros)
{
    bool mudou = false;
    for (const RegistroProducao &registro : registros) {
        // The call comes before || so every row is added even after a change was already seen.
        mudou = m_producao.acrescentar(registro) || mudou;
        m_ultimoId = std::max(m_ultimoId, registro.id);
    }
    return mudou;
}

void LeitorPlanta::carregarDia(const QDate &dia)
{
    // Rows committed while the day is read come again with ids above this one.
    const qint64 maior = m_consultas.maiorId();
    const QList<LinhaPlanta> linhas = m_consultas.linhas();
    m_producao.definirLinhas(linhas);
    m_producao.iniciarDia(dia);
    for (const LinhaPlanta &linha : linhas) {
        // Each line's last boxes from before midnight, so a new day starts with them on the page.
        for (const RegistroProducao &caixa :
            m_consultas.ultimasCaixas(linha.id, dia.startOfDay(), m_ajustes.ultimasCaixas))
            m_producao.lembrarCaixa(caixa);
    }
    acrescentar(m_consultas.registrosDesde(dia.startOfDay()));
    // Ids up to maior that were missed by the day's rows are not read again by id; the review
    // reads them by time.
    m_ultimoId = std::max(m_ultimoId, maior);
    m_diaCarregado = true;
}

void LeitorPlanta::assinar()
{
    if (!m_avisado)
        return;
    QSqlDatabase db = db::Aliases::database(m_alias);
    QSqlDriver *driver = db.driver();
    if (driver->subscribedToNotifications().contains(canal))
        return;
    // A connection opened again has lost its LISTEN.
    disconnect(driver, nullptr, this, nullptr);
    if (!driver->subscribeToNotification(canal)) {
        qCWarning(lcLeitor) << "LISTEN" << canal << "failed:" << driver->lastError().text();
        return;
    }
    connect(driver, &QSqlDriver::notification, this, [this](const QString &nome) {
        // The first notice starts the single-shot timer; later ones within agrupamentoMs join that
        // same read.
        if (nome == canal && !m_agrupamento.isActive())
            m_agrupamento.start();
    });
}

void LeitorPlanta::ler(bool revisao)
{
    // A review always emits mudou, even when nothing was added.
    bool mudanca = revisao;
    try {
        if (revisao || !m_diaCarregado) {
            m_agora = m_consultas.agora();
            m_desdeAgora.start();
        }
        const QDate hoje = agora().date();
        // Follows the server's date: a review at 00:00:05 server time loads the new day.
        if (!m_diaCarregado || hoje != m_producao.dia()) {
            carregarDia(hoje);
            mudanca = true;
        } else if (revisao) {
            m_producao.definirLinhas(m_consultas.linhas());
            // With the most recent row at 08:10 the window starts at 08:05; with a row at 00:01 it
            // is clipped to midnight.
            const QDateTime inicio = m_producao.maisRecente().isValid()
                ? std::max(m_producao.maisRecente().addSecs(-janelaRevisaoS), hoje.startOfDay())
                : hoje.startOfDay();
            acrescentar(m_consultas.registrosDesde(inicio));
        } else {
            mudanca = acrescentar(m_consultas.registrosAposId(m_ultimoId));
        }
        // Called after each successful read, so a reopened connection listens again.
        assinar();
        if (!m_disponivel)
            qCInfo(lcLeitor) << "plant read:" << m_producao.ordemLinhas().size() << "lines";
        m_disponivel = true;
    } catch (const std::exception &e) {
        // Logged when the plant becomes unavailable, and on every failure before a day is loaded.
        if (m_disponivel || !m_diaCarregado)
            qCWarning(lcLeitor) << "plant unavailable:" << messageOf(e);
        m_disponivel = false;
        // Emitted so listeners see the unavailable state.
        mudanca = true;
    }
    if (mudanca)
        emit mudou();
}

} // namespace korva::painel
