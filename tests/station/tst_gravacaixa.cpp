// The label of a recorded box: the job's fields from the box, its order and line, the tare as the label carries it,
// and the whole cycle on the demo's Torfresma line with the simulated conveyor and label printer: the label before
// the conveyor's answer, and a label that fails giving one error row and one negative answer.

#include "CaixaTeste.h"
#include "CatalogoErros.h"
#include "ConsultasEstacao.h"
#include "DadosCaixa.h"
#include "EsteiraTeste.h"
#include "GravaCaixa.h"
#include "LeitorServidorEsteira.h"
#include "LinkTcpServidor.h"
#include "MensagemEtiqueta.h"
#include "PoolEtiquetas.h"
#include "Query.h"
#include "StationSettings.h"
#include "TThreadLeitura.h"
#include "Transacao.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <atomic>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

constexpr int espera = 20000;
const QString gravada = QStringLiteral("200: Transação OK");
const QString recusaEtiqueta = QStringLiteral("400: ") + Erros::ERROR_9992.texto;

// Where the database's connection is lost under a running station.
enum Queda { EntreCaixas, NoMeioDaCaixa, NaNumeracao, AposOCommit };

// Armed, the next commit that the server accepts loses its connection before the station hears of it.
std::atomic<bool> perderProximoCommit { false };

bool perderCommit(const QSqlDatabase &db)
{
    if (!perderProximoCommit.exchange(false))
        return false;
    QSqlQuery(db).exec(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
    return true;
}

// Armed, the session that asks for the next box number's sequence value is ended just before the server hears it.
std::atomic<bool> perderNaNumeracao { false };

void perderNumeracao(const QString &, const QList<QPair<QString, QVariant>> &valores)
{
    for (const auto &valor : valores)
        if (valor.second.toString().compare(QLatin1String("korva_pcp.sq_numero_caixa"), Qt::CaseInsensitive) == 0
            && perderNaNumeracao.exchange(false))
            QSqlQuery(db::Aliases::database(db::DataBase))
                .exec(QStringLiteral("SELECT pg_terminate_backend(pg_backend_pid())"));
}

// The job's fields a test compares, by name.
QVariantMap campos(const labels::TEtiqueta &etq)
{
    return {
        { QStringLiteral("geraLoteEntrada"), etq.geraLoteEntrada },
        { QStringLiteral("validaTesteira"), etq.validaTesteira },
        { QStringLiteral("imprimeTesteira"), etq.imprimeTesteira },
        { QStringLiteral("usaSpoolImpressora"), etq.usaSpoolImpressora },
        { QStringLiteral("qtdEtiquetas"), etq.qtdEtiquetas },
        { QStringLiteral("numeroCaixa"), etq.numeroCaixa },
        { QStringLiteral("imprimeCodigoFabricaCodBar"), etq.imprimeCodigoFabricaCodBar },
        { QStringLiteral("codigoFabricaCodBar"), etq.codigoFabricaCodBar },
        { QStringLiteral("OrdemProducaoGenerica"), etq.OrdemProducaoGenerica },
        { QStringLiteral("numeroLote"), etq.numeroLote },
        { QStringLiteral("pesoLiquido"), double(etq.pesoLiquido) },
        { QStringLiteral("pesoBruto"), double(etq.pesoBruto) },
        { QStringLiteral("tara"), double(etq.tara) },
        { QStringLiteral("qtdPC"), etq.qtdPC },
        { QStringLiteral("qtdPcMaxima"), etq.qtdPcMaxima },
        { QStringLiteral("idLayoutImpressao"), etq.idLayoutImpressao },
        { QStringLiteral("codigoSif"), etq.codigoSif },
        { QStringLiteral("tipoMovimento"), etq.tipoMovimento },
        { QStringLiteral("especieMovimento"), etq.especieMovimento },
        { QStringLiteral("reprocessamento"), etq.reprocessamento },
        { QStringLiteral("idTabelaPcp"), etq.idTabelaPcp },
        { QStringLiteral("codigoProduto"), etq.codigoProduto },
        { QStringLiteral("dataValidade"), etq.dataValidade },
        { QStringLiteral("dataAbate"), etq.dataAbate },
        { QStringLiteral("dataCongelamento"), etq.dataCongelamento },
        { QStringLiteral("sexo"), etq.sexo },
        { QStringLiteral("nomeTerminal"), etq.nomeTerminal },
        { QStringLiteral("idProcesso"), etq.idProcesso },
        { QStringLiteral("utilizaProcessoProducao"), etq.utilizaProcessoProducao },
    };
}

// Expected dates are written "+N": N days after the box's production date; an invalid value expects Null.
void compararCampos(const QVariantMap &obtidos, const QVariantMap &esperados, const QDateTime &producao)
{
    for (auto it = esperados.cbegin(); it != esperados.cend(); ++it) {
        const QVariant obtido = obtidos.value(it.key());
        const QByteArray nome = it.key().toUtf8();
        if (!it->isValid()) {
            QVERIFY2(obtido.isNull(), nome);
        } else if (it->typeId() == QMetaType::QString && it->toString().startsWith(QLatin1Char('+'))) {
            QCOMPARE(obtido.toDateTime(), producao.addDays(it->toString().mid(1).toInt()));
        } else if (it->typeId() == QMetaType::Double) {
            if (!qFuzzyCompare(1 + obtido.toDouble(), 1 + it->toDouble()))
                QFAIL(qPrintable(
                    QStringLiteral("%1: %2, expected %3").arg(it.key()).arg(obtido.toDouble()).arg(it->toDouble())));
        } else {
            QVERIFY2(obtido == *it, nome + ": " + obtido.toString().toUtf8());
        }
    }
}

QVariant nulo()
{
    return QVariant();
}

} // namespace

class TstGravaCaixa : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;
    quint16 m_portaTorfresma = 0;
    Simulador m_torfresma;
    Simulador m_impressora;
    QTemporaryDir m_trabalhos;
    std::unique_ptr<TestPlant> m_plant;
    QMutex m_mutexMensagens;
    QStringList m_mensagens;
    labels::ExibidorMensagem m_exibidorAnterior;

    bool demo(int engine)
    {
        encerrarEtiquetas();
        m_plant.reset();
        m_plant = createPlant(db::Engine(engine), true);
        if (!m_plant)
            return false;
        m_plant->bindDataBase();
        return true;
    }

    QStringList mensagens()
    {
        QMutexLocker trava(&m_mutexMensagens);
        return std::exchange(m_mensagens, {});
    }

    // The printer's jobs so far, as the file names it printed.
    QStringList trabalhos() { return m_impressora.saida().filter(QRegularExpression(QStringLiteral("^TRABALHO "))); }

    static QString ultimoTrabalho(const QStringList &trabalhos)
    {
        QFile arquivo(trabalhos.last().section(QLatin1Char(' '), 3));
        return arquivo.open(QIODevice::ReadOnly) ? QString::fromUtf8(arquivo.readAll()) : QString();
    }

    // The rows the demo's line 3 has beyond what it had (the fixture's and earlier tests').
    static QList<QVariantMap> linhasDaLinha3(qsizetype antes)
    {
        QList<QVariantMap> daLinha;
        for (const QVariantMap &linha : linhasProducaoAutomatica())
            if (linha.value(QStringLiteral("id_linha_producao")).toLongLong() == 3)
                daLinha << linha;
        return daLinha.mid(antes);
    }

    static qsizetype quantasDaLinha3() { return linhasDaLinha3(0).size(); }

    // A run of the demo's Torfresma line with the station's own box step and the simulated printer.
    bool iniciarTorfresma(ExecucaoEsteira &execucao)
    {
        definirPorta(3, m_portaTorfresma);
        execucao.passoDaEstacao = true;
        apontarImpressora(*execucao.contexto, QStringLiteral("127.0.0.1:%1").arg(m_impressora.porta()));
        if (!execucao.iniciar(QStringLiteral("Linha 03 - Esteira Torfresma")))
            return false;
        return QTest::qWaitFor(
            [&] {
                auto &leitor = dynamic_cast<LeitorServidorEsteira &>(execucao.thread->leitor());
                return leitor.ssServerAutomatizacao()->conexoes() >= 1;
            },
            espera);
    }

    // The conveyor's answers after its first `antes`, joined (TCP may merge or split them), once `tamanho` long.
    QString respostasDesde(qsizetype antes, qsizetype tamanho)
    {
        QString texto;
        (void)QTest::qWaitFor(
            [&] {
                texto.clear();
                for (const QString &resposta : respostas(m_torfresma).mid(antes))
                    texto += resposta.section(QLatin1Char(' '), 1);
                return texto.size() >= tamanho;
            },
            espera);
        return texto;
    }

private slots:
    // The simulators start before the test has threads (the thread sanitizer cannot follow a fork among threads).
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        QVERIFY(m_trabalhos.isValid());
        m_portaTorfresma = portaLivre();
        QVERIFY2(m_torfresma.iniciar(QStringLiteral(KORVA_SIM_TORFRESMA),
                     { QStringLiteral("--porta"), QString::number(m_portaTorfresma), QStringLiteral("--reconexao"),
                         QStringLiteral("100") }),
            qPrintable(m_torfresma.erro));
        QVERIFY2(m_impressora.iniciar(QStringLiteral(KORVA_SIM_IMPRESSORA),
                     { QStringLiteral("--tcp"), QStringLiteral("0"), QStringLiteral("--pasta"), m_trabalhos.path() }),
            qPrintable(m_impressora.erro));
        m_exibidorAnterior = labels::instalarExibidorMensagem([this](const labels::MensagemEtiqueta &mensagem) {
            QMutexLocker trava(&m_mutexMensagens);
            m_mensagens << mensagem.texto;
        });
    }
    void cleanupTestCase()
    {
        encerrarEtiquetas();
        m_plant.reset();
        labels::instalarExibidorMensagem(m_exibidorAnterior);
    }
    void cleanup()
    {
        QCOMPARE(m_inesperados.tomar(), QStringList());
        m_impressora.comando(QStringLiteral("aceitar"));
    }

    void arredondamento_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<double>("esperado");
        QTest::newRow("up") << 1.2346 << 1.235;
        QTest::newRow("down") << 1.2344 << 1.234;
        QTest::newRow("negative, away from zero") << -1.2346 << -1.235;
        // 1.2345 and 2.0005 lie just below their decimals as doubles: the decimal value rounds.
        QTest::newRow("half, as written") << 1.2345 << 1.235;
        QTest::newRow("half below the double") << 2.0005 << 2.001;
        QTest::newRow("negative half") << -0.0005 << -0.001;
        QTest::newRow("sum of doubles") << 0.1 + 0.2 << 0.3;
        QTest::newRow("zero") << 0.0 << 0.0;
    }
    void arredondamento()
    {
        QFETCH(double, valor);
        QFETCH(double, esperado);
        QCOMPARE(arredondarTara(valor), esperado);
    }

    // The job of a demo box, field by field, as the box's order, line and company make it.
    void camposDaEtiqueta_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("ajustes");
        QTest::addColumn<QVariantMap>("esperado");
        const QList<std::tuple<const char *, QString, QStringList, QVariantMap>> casos {
            { "day's programme", leitura(1002, 50101, 12, QStringLiteral("12345")), {},
                {
                    { QStringLiteral("geraLoteEntrada"), false },
                    { QStringLiteral("validaTesteira"), false },
                    { QStringLiteral("imprimeTesteira"), true },
                    { QStringLiteral("usaSpoolImpressora"), false },
                    { QStringLiteral("qtdEtiquetas"), 1 },
                    { QStringLiteral("numeroCaixa"), QStringLiteral("000001") },
                    { QStringLiteral("imprimeCodigoFabricaCodBar"), false },
                    { QStringLiteral("codigoFabricaCodBar"), QStringLiteral("8") },
                    { QStringLiteral("OrdemProducaoGenerica"), true },
                    { QStringLiteral("numeroLote"), 1.0 },
                    { QStringLiteral("pesoLiquido"), 11.895 },
                    { QStringLiteral("pesoBruto"), 11.895 },
                    { QStringLiteral("tara"), 0.45 },
                    { QStringLiteral("qtdPC"), 12 },
                    { QStringLiteral("qtdPcMaxima"), 30 },
                    { QStringLiteral("idLayoutImpressao"), 1.0 },
                    { QStringLiteral("tipoMovimento"), 1.0 },
                    { QStringLiteral("especieMovimento"), QStringLiteral("PRD") },
                    { QStringLiteral("reprocessamento"), 0 },
                    { QStringLiteral("idTabelaPcp"), 105 },
                    { QStringLiteral("codigoProduto"), QStringLiteral("1002") },
                    { QStringLiteral("dataValidade"), QStringLiteral("+30") },
                    { QStringLiteral("dataAbate"), nulo() },
                    { QStringLiteral("dataCongelamento"), nulo() },
                    { QStringLiteral("nomeTerminal"), QStringLiteral("ESTACAO-TESTE") },
                    { QStringLiteral("idProcesso"), 0.0 },
                    { QStringLiteral("utilizaProcessoProducao"), false },
                } },
            // A box with a plastic bag a piece: the weighing takes off the bags and the box's part beyond them
            // (0.195 kg), the label carries the box and the bags (0.45 + 12 x 0.015) and the net plus the box.
            { "box with a bag", leitura(1005, 30004, 12, QStringLiteral("10400")), {},
                {
                    { QStringLiteral("pesoLiquido"), 10.205 },
                    { QStringLiteral("pesoBruto"), 10.655 },
                    { QStringLiteral("tara"), 0.63 },
                    { QStringLiteral("dataValidade"), QStringLiteral("+365") },
                } },
            // The company's default order has no programming date; the trolley and hook stay off the label's tare.
            { "generic order, CCO", leitura(1006, 50102, 1, QStringLiteral("45000")), {},
                {
                    { QStringLiteral("OrdemProducaoGenerica"), false },
                    { QStringLiteral("idTabelaPcp"), 106 },
                    { QStringLiteral("pesoLiquido"), 41.7 },
                    { QStringLiteral("tara"), 0.0 },
                    { QStringLiteral("dataValidade"), QStringLiteral("+10") },
                } },
            { "reprocessing, empty species, no company movement", leitura(1002, 50101, 12, QStringLiteral("12345")),
                { QStringLiteral(
                      "UPDATE korva_pcp.parametro_lote SET operacao_lote = 'RP' WHERE id_parametro_lote = 2"),
                    QStringLiteral("UPDATE korva_pcp.parametros SET reprocessamento = NULL WHERE codigo_empresa = 2") },
                {
                    { QStringLiteral("especieMovimento"), QStringLiteral("REP") },
                    { QStringLiteral("tipoMovimento"), 1.0 },
                } },
            { "reprocessing, company movement", leitura(1002, 50101, 12, QStringLiteral("12345")),
                { QStringLiteral(
                    "UPDATE korva_pcp.parametro_lote SET operacao_lote = 'RP' WHERE id_parametro_lote = 2") },
                {
                    { QStringLiteral("especieMovimento"), QStringLiteral("REP") },
                    { QStringLiteral("tipoMovimento"), 2.0 },
                } },
            { "reclassification", leitura(1002, 50101, 12, QStringLiteral("12345")),
                { QStringLiteral(
                    "UPDATE korva_pcp.parametro_lote SET operacao_lote = 'RC' WHERE id_parametro_lote = 2") },
                {
                    { QStringLiteral("especieMovimento"), QStringLiteral("RCL") },
                    { QStringLiteral("tipoMovimento"), 3.0 },
                } },
            // The item's slaughter date and freezing days; its validity counts from its label date.
            { "item's dates", leitura(1002, 50101, 12, QStringLiteral("12345")),
                { QStringLiteral(
                    "UPDATE korva_pcp.item_tabela_pcp SET data_abate = '2026-01-10', dias_congelamento = 20,"
                    " sexo = 'F' WHERE id_item_tabela_pcp = 1052") },
                {
                    { QStringLiteral("dataAbate"), QDateTime(QDate(2026, 1, 10), QTime(0, 0)) },
                    { QStringLiteral("dataCongelamento"), QStringLiteral("+20") },
                    { QStringLiteral("dataValidade"), QStringLiteral("+30") },
                    { QStringLiteral("sexo"), QStringLiteral("F") },
                } },
            // A lot without number; the window's process (the item's) with a sibling of its group on the line.
            { "lot number, sibling process", leitura(1002, 50101, 12, QStringLiteral("12345")),
                { QStringLiteral("UPDATE korva_pcp.parametro_lote SET numero_lote = NULL WHERE id_parametro_lote = 2"),
                    QStringLiteral("INSERT INTO korva_pcp.processo (id_processo, descricao, agrupar)"
                                   " VALUES (2, 'Embalagem 2', 'EMB')"),
                    QStringLiteral("INSERT INTO korva_pcp.linha_producao_processo (id_linha_producao, id_processo,"
                                   " sequencia, pesagem_saida, codigo_almoxarifado) VALUES (5, 2, 2, 'M', 20)"),
                    QStringLiteral(
                        "UPDATE korva_pcp.item_tabela_pcp SET id_processo = 1 WHERE id_item_tabela_pcp = 1052") },
                {
                    { QStringLiteral("numeroLote"), 0.0 },
                    { QStringLiteral("idProcesso"), 1.0 },
                    { QStringLiteral("utilizaProcessoProducao"), true },
                } },
        };
        for (const auto &[nome, engine] : motores())
            for (const auto &[caso, texto, ajustes, esperado] : casos)
                QTest::addRow("%s: %s", qPrintable(nome), caso) << engine << texto << ajustes << esperado;
    }
    void camposDaEtiqueta()
    {
        QFETCH(int, engine);
        QFETCH(QString, texto);
        QFETCH(QStringList, ajustes);
        QFETCH(QVariantMap, esperado);
        QVERIFY(demo(engine));
        for (const QString &sql : std::as_const(ajustes))
            executar(sql);
        EstacaoSincrona estacao(5);
        // The line's first manual process selected in the window, when an item asks for it.
        if (QTest::currentDataTag() && QByteArray(QTest::currentDataTag()).contains("sibling process"))
            estacao.execucao.processo = ProcessoEstacao::deRegistro(Consultas::processosManuais(5).value(0));
        DadosCaixa caixa = estacao.ler(texto);
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        const labels::TEtiqueta etq = EtiquetaCaixa(estacao.execucao, caixa, 1, caixa.gravacao.numeroCaixa);
        compararCampos(campos(etq), esperado, caixa.ordem.p_data);
        // The label went to the station's printer, made from the recorded box.
        const QString impresso = QString::fromUtf8(estacao.impressora.impresso());
        QVERIFY2(impresso.contains(QStringLiteral("^FD") + caixa.gravacao.numeroCaixa + QStringLiteral("^FS")),
            qPrintable(impresso));
        QCOMPARE(estacao.saida.logs().filter(QStringLiteral("TGeraEtiquetaTesteira.CriarEtq(etq)")),
            QStringList({ QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"),
                QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)") }));
    }

    // The label's tare: the packaging's, without trolley, hook and bag, each part to three places.
    void taraDaEtiqueta_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QList<double>>("partes");
        QTest::addColumn<double>("esperado");
        const QList<std::tuple<const char *, QList<double>, double>> casos {
            { "1.2346", { 1.2346, 0, 0, 0, 0 }, 1.235 },
            { "1.2344", { 1.2344, 0, 0, 0, 0 }, 1.234 },
            { "-1.2346", { -1.2346, 0, 0, 0, 0 }, -1.235 },
            { "trolley and hook off", { 3.3, 2.5, 0.8, 0, 0 }, 0.0 },
            { "bag off, its box on", { 0.4655, 0, 0, 0.0155, 0.45 }, 0.9 },
        };
        for (const auto &[nome, engine] : motores())
            for (const auto &[caso, partes, esperado] : casos)
                QTest::addRow("%s: %s", qPrintable(nome), caso) << engine << partes << esperado;
    }
    void taraDaEtiqueta()
    {
        QFETCH(int, engine);
        QFETCH(QList<double>, partes);
        QFETCH(double, esperado);
        if (!m_plant || int(m_plant->engine()) != engine)
            QVERIFY(demo(engine));
        EstacaoSincrona estacao(5);
        // A free pre-label of the plant for each box.
        static qint64 preEtiqueta = 50110;
        DadosCaixa caixa = estacao.ler(leitura(1002, ++preEtiqueta, 12, QStringLiteral("12345")));
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        caixa.ordem.p_tara = partes.at(0);
        caixa.ordem.p_pesoCarretilha = partes.at(1);
        caixa.ordem.p_pesoGancheira = partes.at(2);
        caixa.ordem.peso_embalagem_agregado = partes.at(3);
        caixa.ordem.taraAgregada = partes.at(4);
        QCOMPARE(double(EtiquetaCaixa(estacao.execucao, caixa, 1, QStringLiteral("1")).tara), esperado);
    }

    // A good box on the demo's Torfresma line: recorded, its label at the printer, then "200: Transação OK".
    void caixaBoaNaEsteira_data() { addEngineRows(); }
    void caixaBoaNaEsteira()
    {
        QFETCH(int, engine);
        QVERIFY(demo(engine));
        const qsizetype linhasAntes = quantasDaLinha3();
        const qsizetype respondidas = respostas(m_torfresma).size();
        const qsizetype impressos = trabalhos().size();
        ExecucaoEsteira execucao;
        QVERIFY(iniciarTorfresma(execucao));
        m_torfresma.comando(QStringLiteral("caixa 1002 30101 12 15.0"));
        QCOMPARE(respostasDesde(respondidas, gravada.size()), gravada);
        const QList<QVariantMap> novas = linhasDaLinha3(linhasAntes);
        QCOMPARE(novas.size(), 1);
        QCOMPARE(
            novas.first().value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
        const QString numero = linha(QStringLiteral("SELECT numero_caixa FROM korva_pcp.lote_entrada"
                                                    " WHERE id_lote_entrada = :id"),
            { { QStringLiteral("id"), novas.first().value(QStringLiteral("id_lote_entrada")) } })
                                   .value(QStringLiteral("numero_caixa"))
                                   .toString();
        QCOMPARE(numero, QStringLiteral("00000001007"));
        QTRY_COMPARE_WITH_TIMEOUT(trabalhos().size(), impressos + 1, espera);
        const QString zpl = ultimoTrabalho(trabalhos());
        QVERIFY2(zpl.contains(QStringLiteral("^FD") + numero + QStringLiteral("^FS")), qPrintable(zpl));
        QVERIFY2(zpl.contains(QStringLiteral("Lombo suíno resfriado")), qPrintable(zpl));
        QVERIFY(execucao.parar());
        QCOMPARE(mensagens(), QStringList());
    }

    // A label that fails leaves the box recorded with its success row and ONE ERROR_9992 row naming it, the
    // conveyor gets ONE answer, "400: " and the error, and the next box is recorded and labelled. A GTIN that GS1
    // refuses fails the label before anything is sent: the printer gets the error label only.
    void etiquetaFalha_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<bool>("semPool");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QString>("gtin");
        for (const auto &[nome, engine] : motores()) {
            QTest::addRow("%s: job cannot be created", qPrintable(nome)) << engine << true << QString() << QString();
            QTest::addRow("%s: printer refuses", qPrintable(nome))
                << engine << false << QStringLiteral("Problemas ao abrir conexão com a porta 127.0.0.1:") << QString();
            QTest::addRow("%s: GTIN check digit", qPrintable(nome))
                << engine << false
                << QStringLiteral("Código GS1-128 inválido no IA (01): GTIN 97891200010022 com dígito verificador "
                                  "errado (o correto é 1).")
                << QStringLiteral("97891200010022");
        }
    }
    void etiquetaFalha()
    {
        QFETCH(int, engine);
        QFETCH(bool, semPool);
        QFETCH(QString, mensagem);
        QFETCH(QString, gtin);
        QVERIFY(demo(engine));
        const qsizetype linhasAntes = quantasDaLinha3();
        const qsizetype respondidas = respostas(m_torfresma).size();
        const qsizetype antes = trabalhos().size();
        const auto gtinDoLombo = [&](const QString &valor) {
            executar(QStringLiteral("UPDATE korva_ven.produto SET gtin = :gtin WHERE codigo_produto = '1002'"),
                { { QStringLiteral("gtin"), valor } });
        };
        ExecucaoEsteira execucao;
        QVERIFY(iniciarTorfresma(execucao));
        if (semPool)
            labels::PoolEtiquetas::padrao().encerrar(10000);
        else if (!gtin.isEmpty())
            gtinDoLombo(gtin);
        else
            m_impressora.comando(QStringLiteral("recusar"));
        QTest::qWait(100);
        m_torfresma.comando(QStringLiteral("caixa 1002 30101 12 15.0"));
        QCOMPARE(respostasDesde(respondidas, recusaEtiqueta.size()), recusaEtiqueta);

        QList<QVariantMap> novas = linhasDaLinha3(linhasAntes);
        QCOMPARE(novas.size(), 2);
        QCOMPARE(novas.at(0).value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
        QCOMPARE(novas.at(1).value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_9992.texto);
        const QVariant idCaixa = novas.at(0).value(QStringLiteral("id_lote_entrada"));
        QVERIFY(!idCaixa.isNull());
        QCOMPARE(novas.at(1).value(QStringLiteral("id_lote_entrada")).toLongLong(), idCaixa.toLongLong());
        QCOMPARE(novas.at(1).value(QStringLiteral("id_pre_etiqueta")).toLongLong(), 30101);
        QCOMPARE(
            linhas(QStringLiteral("SELECT id_lote_entrada FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id"),
                { { QStringLiteral("id"), idCaixa } })
                .size(),
            1);
        // The operator is told by the box's label job, and again by its error label's, which the line prints.
        const QStringList vistas = mensagens();
        QCOMPARE(vistas.size(), mensagem.isEmpty() ? 0 : gtin.isEmpty() ? 2 : 1);
        for (const QString &vista : vistas)
            QVERIFY2(vista.startsWith(mensagem), qPrintable(vista));
        if (!gtin.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(trabalhos().size(), antes + 1, espera);
            QVERIFY(ultimoTrabalho(trabalhos()).contains(QStringLiteral("CAIXA RECUSADA")));
        }

        // The next box goes through once the printer is back.
        if (semPool)
            labels::PoolEtiquetas::padrao().reabrir();
        else if (!gtin.isEmpty())
            gtinDoLombo(QStringLiteral("97891200010021"));
        else
            m_impressora.comando(QStringLiteral("aceitar"));
        QTest::qWait(100);
        const qsizetype impressos = trabalhos().size();
        m_torfresma.comando(QStringLiteral("caixa 1002 30102 12 15.0"));
        QCOMPARE(respostasDesde(respondidas, recusaEtiqueta.size() + gravada.size()), recusaEtiqueta + gravada);
        novas = linhasDaLinha3(linhasAntes);
        QCOMPARE(novas.size(), 3);
        QCOMPARE(novas.at(2).value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
        QTRY_COMPARE_WITH_TIMEOUT(trabalhos().size(), impressos + 1, espera);
        QVERIFY(execucao.parar());
    }

    // A printer gone silent (its network dead: not even a refusal) holds the box's label job for as long as the
    // printer's own bound; the reading thread waits for the job at most its own bound, so the box gets its ONE
    // ERROR_9992 row and the conveyor its answer while the job still waits.
    void etiquetaSemResposta_data() { addEngineRows(); }
    void etiquetaSemResposta()
    {
        QFETCH(int, engine);
        QVERIFY(demo(engine));
        const auto ajustes = stationSettings();
        // Longer than this test waits for the answer: only the reading thread's own bound answers in time.
        ajustes->setValue(QStringLiteral("printers/connectTimeoutMs"), 120000);
        ajustes->setValue(QStringLiteral("timeouts/labelWaitMs"), 300);
        const auto restaurar = qScopeGuard([&] {
            ajustes->remove(QStringLiteral("printers/connectTimeoutMs"));
            ajustes->remove(QStringLiteral("timeouts/labelWaitMs"));
        });
        const qsizetype linhasAntes = quantasDaLinha3();
        const qsizetype respondidas = respostas(m_torfresma).size();
        ExecucaoEsteira execucao;
        QVERIFY(iniciarTorfresma(execucao));
        const qsizetype mudos = m_impressora.saida().count(QStringLiteral("OK mudo"));
        m_impressora.comando(QStringLiteral("mudo"));
        QTRY_COMPARE_WITH_TIMEOUT(m_impressora.saida().count(QStringLiteral("OK mudo")), mudos + 1, espera);
        const qsizetype impressos = trabalhos().size();
        m_torfresma.comando(QStringLiteral("caixa 1002 30101 12 15.0"));
        QCOMPARE(respostasDesde(respondidas, recusaEtiqueta.size()), recusaEtiqueta);
        const QList<QVariantMap> novas = linhasDaLinha3(linhasAntes);
        QCOMPARE(novas.size(), 2);
        QCOMPARE(novas.at(0).value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
        QCOMPARE(novas.at(1).value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_9992.texto);

        // Once the printer refuses, the jobs still waiting fail as printer failures and print nothing late.
        m_impressora.comando(QStringLiteral("recusar"));
        QStringList vistas;
        QTRY_VERIFY_WITH_TIMEOUT((vistas += mensagens()).size() >= 2, espera);
        for (const QString &vista : std::as_const(vistas))
            QVERIFY2(vista.startsWith(QStringLiteral("Problemas ao abrir conexão com a porta 127.0.0.1:")),
                qPrintable(vista));
        QCOMPARE(trabalhos().size(), impressos);
        QVERIFY(execucao.parar());
    }

    // The database server going away under a running station, as a restart does (every session ended, no new one
    // taken for a while). Between boxes, the next box finds a new connection and goes through as usual. In the
    // middle of a box, its work goes with its session: the station says so, tries again every second, and once the
    // server takes sessions the same box is recorded, once, labelled and answered. Nothing lost, nothing doubled.
    // Lost after the server committed the box and before the station heard so, the box is found recorded once the
    // database answers: labelled and answered as recorded, never done again and refused as read twice.
    void bancoReiniciado_data()
    {
        QTest::addColumn<int>("queda");
        QTest::newRow("between boxes") << int(EntreCaixas);
        QTest::newRow("in the middle of a box") << int(NoMeioDaCaixa);
        QTest::newRow("while the box is numbered") << int(NaNumeracao);
        QTest::newRow("after the commit") << int(AposOCommit);
    }
    void bancoReiniciado()
    {
        QFETCH(int, queda);
        if (!postgresAvailable())
            QSKIP("the PostgreSQL test server does not answer");
        QVERIFY(demo(int(db::Engine::Postgres)));
        const QSqlDatabase &teste = m_plant->db;
        const QString banco = scalarOn(teste, QStringLiteral("SELECT current_database()")).toString();
        // A server's sessions are governed from another database of it.
        const QString nomeAdmin = QStringLiteral("reinicio");
        const auto fecharAdmin = qScopeGuard([&] { QSqlDatabase::removeDatabase(nomeAdmin); });
        QSqlDatabase admin = QSqlDatabase::cloneDatabase(teste, nomeAdmin);
        admin.setDatabaseName(QStringLiteral("postgres"));
        QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
        const auto sessoes = [&](bool aceitar) {
            scalarOn(admin,
                QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS %2").arg(banco, aceitar ? u"true" : u"false"));
        };
        const auto reaceitar = qScopeGuard([&] {
            sessoes(true);
            admin.close();
        });
        const auto encerrarSessoes = [&] {
            sessoes(false);
            scalarOn(admin,
                QStringLiteral("SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity"
                               " WHERE datname = '%1' AND pid <> %2")
                    .arg(banco, scalarOn(teste, QStringLiteral("SELECT pg_backend_pid()")).toString()));
        };
        const auto caixasGravadas
            = [&] { return scalarOn(teste, QStringLiteral("SELECT count(*) FROM korva_pcp.lote_entrada")).toInt(); };
        const int caixasAntes = caixasGravadas();
        const qsizetype linhasAntes = quantasDaLinha3();
        const qsizetype respondidas = respostas(m_torfresma).size();
        const qsizetype impressos = trabalhos().size();
        ExecucaoEsteira execucao;
        QVERIFY(iniciarTorfresma(execucao));
        // A first box, so that the reading thread and a label worker hold sessions.
        m_torfresma.comando(QStringLiteral("caixa 1002 30101 12 15.0"));
        QCOMPARE(respostasDesde(respondidas, gravada.size()), gravada);

        db::Transacao::definirAposCommit(perderCommit);
        const auto semGancho = qScopeGuard([] {
            perderProximoCommit = false;
            perderNaNumeracao = false;
            db::Transacao::definirAposCommit(nullptr);
            db::Query::definirObservador(nullptr);
        });
        if (queda == NaNumeracao) {
            // Armed once the first box's label job is done: the next box number asked for is the second box's own.
            QTRY_COMPARE_WITH_TIMEOUT(trabalhos().size(), impressos + 1, espera);
            db::Query::definirObservador(perderNumeracao);
            perderNaNumeracao = true;
            m_torfresma.comando(QStringLiteral("caixa 1002 30102 12 15.0"));
        } else if (queda == AposOCommit) {
            // Armed once the first box's label job is done: the next commit is the second box's own.
            QTRY_COMPARE_WITH_TIMEOUT(trabalhos().size(), impressos + 1, espera);
            perderProximoCommit = true;
            m_torfresma.comando(QStringLiteral("caixa 1002 30102 12 15.0"));
        } else if (queda == EntreCaixas) {
            encerrarSessoes();
            sessoes(true);
            m_torfresma.comando(QStringLiteral("caixa 1002 30102 12 15.0"));
        } else {
            // The box waits on a lock inside its transaction when its session is ended.
            scalarOn(teste, QStringLiteral("BEGIN"));
            scalarOn(teste, QStringLiteral("LOCK TABLE korva_pcp.lote_entrada IN ACCESS EXCLUSIVE MODE"));
            m_torfresma.comando(QStringLiteral("caixa 1002 30102 12 15.0"));
            QTRY_COMPARE_WITH_TIMEOUT(scalarOn(teste,
                                          QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname ="
                                                         " current_database() AND wait_event_type = 'Lock'"))
                                          .toInt(),
                1, espera);
            encerrarSessoes();
            scalarOn(teste, QStringLiteral("ROLLBACK"));
            QTRY_VERIFY_WITH_TIMEOUT(
                !execucao.log().filter(QStringLiteral("Banco de dados indisponível")).isEmpty(), espera);
            QTest::qWait(1500);
            QVERIFY(execucao.status.contains(QStringLiteral("Banco de dados indisponível - reconectando...")));
            sessoes(true);
        }
        QCOMPARE(respostasDesde(respondidas, 2 * gravada.size()), gravada + gravada);
        const QList<QVariantMap> novas = linhasDaLinha3(linhasAntes);
        QCOMPARE(novas.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(
                novas.at(i).value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
            QCOMPARE(novas.at(i).value(QStringLiteral("id_pre_etiqueta")).toLongLong(), 30101 + i);
        }
        QCOMPARE(caixasGravadas(), caixasAntes + 2);
        QTRY_COMPARE_WITH_TIMEOUT(trabalhos().size(), impressos + 2, espera);
        QCOMPARE(execucao.log().filter(QStringLiteral("Conexão com o banco de dados restabelecida.")).size(),
            queda == EntreCaixas ? 0 : 1);
        QCOMPARE(execucao.log().filter(QStringLiteral("Caixa gravada antes da queda da conexão")).size(),
            queda == AposOCommit ? 1 : 0);
        QVERIFY(!perderProximoCommit);
        QVERIFY(!perderNaNumeracao);
        QVERIFY(execucao.parar());
        QCOMPARE(mensagens(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TstGravaCaixa)
#include "tst_gravacaixa.moc"
