// korva-painel under load: open pages (WebSocket clients, as the page opens them) while stations record boxes on
// their own connections. Prints the service's share of one core, its resident memory and the delay from a box's
// row (its creation time on the plant's clock) to each page receiving it: p50, p99, max.
//   bench_painel [seconds (20)] [pages (50)] [stations (16)] [boxes a second per station (1)] [sqlite|postgresql]
// PostgreSQL (notices) is the default when the test server answers (KORVA_TEST_PG*); SQLite polls.

#include "Connection.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QWebSocket>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <unistd.h>

using namespace korva;

namespace {

double tempoDeCpu(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> campos = stat.readAll().split(')').last().trimmed().split(' ');
    // After the command: state is field 3, utime 14 and stime 15 (1-based over the whole line).
    return (campos.value(11).toDouble() + campos.value(12).toDouble()) / double(sysconf(_SC_CLK_TCK));
}

QString memoria(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return QString::fromLatin1(linha.mid(6).simplified());
    return {};
}

double quantil(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

// One station: a box a period, as the station's transaction writes it (the box, then its production row).
void estacao(
    const db::PlantConfig &config, int linha, int porSegundo, std::atomic<bool> &parar, std::atomic<int> &caixas)
{
    const QString nome = QStringLiteral("bench-estacao-%1").arg(linha);
    {
        QSqlDatabase db = db::openPlant(config, nome);
        QSqlQuery q(db);
        QElapsedTimer relogio;
        relogio.start();
        for (int n = 0; !parar; ++n) {
            const qint64 alvo = qint64(n) * 1000 / porSegundo;
            while (!parar && relogio.elapsed() < alvo)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (parar)
                break;
            q.exec(QStringLiteral("SELECT nextval('korva_pcp.sq_producao_automatica') FROM dual"));
            q.next();
            const qint64 id = q.value(0).toLongLong();
            db.transaction();
            q.prepare(
                QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa,"
                               " id_linha_producao, peso, id_tabela_pcp) VALUES (:id, :numero, :linha, 10, 101)"));
            q.bindValue(QStringLiteral(":id"), id + 10000000);
            q.bindValue(QStringLiteral(":numero"), QString::number(id));
            q.bindValue(QStringLiteral(":linha"), linha);
            q.exec();
            q.prepare(QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica,"
                                     " id_linha_producao, id_lote_entrada, mensagem_erro, data_criacao)"
                                     " VALUES (:id, :linha, :lote, 'Gerado Lote Entrada', sysdate())"));
            q.bindValue(QStringLiteral(":id"), id);
            q.bindValue(QStringLiteral(":linha"), linha);
            q.bindValue(QStringLiteral(":lote"), id + 10000000);
            if (q.exec() && db.commit())
                ++caixas;
            else
                db.rollback();
        }
        q = QSqlQuery();
        db.close();
    }
    QSqlDatabase::removeDatabase(nome);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int segundos = args.value(1, QStringLiteral("20")).toInt();
    const int paginas = args.value(2, QStringLiteral("50")).toInt();
    const int estacoes = args.value(3, QStringLiteral("16")).toInt();
    const int porSegundo = std::max(1, args.value(4, QStringLiteral("1")).toInt());
    const bool postgres = args.size() > 5 ? args.at(5) == QLatin1String("postgresql") : test::postgresAvailable();

    auto planta = test::createPlant(postgres ? db::Engine::Postgres : db::Engine::Sqlite, true);
    {
        QSqlQuery q(planta->db);
        for (int linha = 6; linha <= estacoes; ++linha)
            q.exec(QStringLiteral("INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
                                  " ativa) VALUES (%1, 1, 'Linha %1 - bench', 1)")
                       .arg(linha));
    }

    QProcess painel;
    QStringList opcoes { QStringLiteral("--listen-port"), QStringLiteral("0") };
    if (postgres) {
        opcoes << QStringLiteral("--postgres") << QStringLiteral("--host") << planta->config.host
               << QStringLiteral("--port") << QString::number(planta->config.port) << QStringLiteral("--dbname")
               << planta->config.database << QStringLiteral("--user") << planta->config.user;
        QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
        ambiente.insert(QStringLiteral("KORVA_DB_PASSWORD"), planta->config.password);
        painel.setProcessEnvironment(ambiente);
    } else {
        opcoes << QStringLiteral("--sqlite") << planta->config.folder;
    }
    painel.start(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("korva-painel")), opcoes);
    QByteArray saida;
    quint16 porta = 0;
    static const QRegularExpression endereco(QStringLiteral("127\\.0\\.0\\.1:(\\d+)/"));
    while (porta == 0 && painel.waitForReadyRead(10000)) {
        saida += painel.readAllStandardOutput();
        porta = quint16(endereco.match(QString::fromUtf8(saida)).captured(1).toUInt());
    }
    if (porta == 0) {
        std::fprintf(stderr, "korva-painel did not start: %s\n", saida.constData());
        return 1;
    }

    std::vector<double> atrasos;
    std::vector<int> mensagens(paginas, 0);
    std::vector<QDateTime> vistas(paginas);
    std::vector<std::unique_ptr<QWebSocket>> clientes;
    for (int i = 0; i < paginas; ++i) {
        auto cliente = std::make_unique<QWebSocket>();
        QObject::connect(cliente.get(), &QWebSocket::textMessageReceived, [&, i](const QString &texto) {
            const QDateTime agora = QDateTime::currentDateTime();
            ++mensagens[i];
            QDateTime ultima;
            for (const QJsonValue &l : QJsonDocument::fromJson(texto.toUtf8())[QStringLiteral("linhas")].toArray()) {
                const QDateTime saidaLinha
                    = QDateTime::fromString(l[QStringLiteral("ultimaSaida")].toString(), Qt::ISODateWithMs);
                if (saidaLinha.isValid() && (!ultima.isValid() || saidaLinha > ultima))
                    ultima = saidaLinha;
            }
            if (ultima.isValid() && vistas[i].isValid() && ultima > vistas[i])
                atrasos.push_back(double(ultima.msecsTo(agora)));
            vistas[i] = ultima;
        });
        cliente->open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws").arg(porta)));
        clientes.push_back(std::move(cliente));
    }
    // The pages open before the stations start.
    QElapsedTimer espera;
    espera.start();
    while (espera.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

    std::atomic<bool> parar { false };
    std::atomic<int> caixas { 0 };
    std::vector<std::thread> threads;
    const double cpuAntes = tempoDeCpu(painel.processId());
    QElapsedTimer relogio;
    relogio.start();
    for (int linha = 1; linha <= estacoes; ++linha)
        threads.emplace_back(estacao, planta->config, linha, porSegundo, std::ref(parar), std::ref(caixas));
    while (relogio.elapsed() < qint64(segundos) * 1000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    parar = true;
    for (std::thread &t : threads)
        t.join();
    const double decorrido = double(relogio.elapsed()) / 1000.0;
    const double cpu = tempoDeCpu(painel.processId()) - cpuAntes;
    const QString rss = memoria(painel.processId());

    int abertas = 0;
    for (const auto &c : clientes)
        abertas += c->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    const int menos = *std::min_element(mensagens.begin(), mensagens.end());
    std::printf("korva-painel on %s: %d pages (%d still open), %d stations at %d box/s, %.1f s\n",
        postgres ? "PostgreSQL (LISTEN/NOTIFY)" : "SQLite (polling)", paginas, abertas, estacoes, porSegundo,
        decorrido);
    std::printf("  boxes recorded: %d (%.1f a second)\n", caixas.load(), double(caixas.load()) / decorrido);
    std::printf("  service CPU: %.1f %% of one core; resident memory %s\n", 100.0 * cpu / decorrido, qPrintable(rss));
    std::printf("  pushes a page: at least %d; box row to page: p50 %.0f ms, p99 %.0f ms, max %.0f ms (%zu samples)\n",
        menos, quantil(atrasos, 0.5), quantil(atrasos, 0.99),
        atrasos.empty() ? 0.0 : *std::max_element(atrasos.begin(), atrasos.end()), atrasos.size());

    clientes.clear();
    painel.terminate();
    painel.waitForFinished(5000);
    return 0;
}
