// Lot separation and sampling through the station's box cycle: lots formed and closed, their numbers and samples,
// the last-label flag, the order control, the pause time, the sample positions, a sample collected and read again,
// the writes kept by a sample refusal and undone by a later failure, and two stations filling one lot.

#include "CaixaTeste.h"
#include "CatalogoErros.h"
#include "CommonRoutines.h"
#include "DadosCaixa.h"
#include "Query.h"
#include "SepararLote.h"
#include "TestPlant.h"

#include <QRandomGenerator>
#include <QTest>
#include <QThread>

#include <barrier>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

// Settings of the destination the order's sales order goes to.
struct Destino
{
    double maximoKg = 4.5;
    double tempoParada = 1;
    int primeira = 1;
    int ultima = 0;
    int aleatoria = 1;
    int amostras = 1;
    int coleta = 1;
    int porOP = 0;
};

// Order 100 (item 1001: product 123, 1000 units of 0.9 kg) sells to a destination that separates lots.
void destinoComLotes(const Destino &d)
{
    executar(QStringLiteral("INSERT INTO korva_pec.destino_abate (id_destino_abate, descricao, mercado_interno,"
                            " tipo_destino, utiliza_separacao_lote, qtde_maxima_kg_lote, tempo_parada_lote,"
                            " coleta_primeira_caixa_lote, coleta_ultima_caixa_lote, coleta_aleatoria_caixa_lote,"
                            " qtde_caixa_coleta_lote, utiliza_coleta_lote, controle_lote_por_op)"
                            " VALUES (2, 'Exportação', 0, 'E', 1, :maximo, :tempo, :primeira, :ultima, :aleatoria,"
                            " :amostras, :coleta, :porop)"),
        { { QStringLiteral("maximo"), d.maximoKg }, { QStringLiteral("tempo"), d.tempoParada },
            { QStringLiteral("primeira"), d.primeira }, { QStringLiteral("ultima"), d.ultima },
            { QStringLiteral("aleatoria"), d.aleatoria }, { QStringLiteral("amostras"), d.amostras },
            { QStringLiteral("coleta"), d.coleta }, { QStringLiteral("porop"), d.porOP } });
    executar(QStringLiteral("INSERT INTO korva_ven.ordem_venda (id_ordem_venda, codigo_empresa, id_destino_abate)"
                            " VALUES (1, 1, 2)"));
    executar(QStringLiteral("UPDATE korva_pcp.tabela_pcp SET id_ordem_venda = 1 WHERE id_tabela_pcp = 100"));
}

// A box of 1 kg net (product 123 has no tare) on pre-label `pre`.
QString caixaDe1Kg(qint64 pre)
{
    return leitura(123, pre, 12, QStringLiteral("1000"));
}

// The first value the draw allows: positions are as early as they may be.
int primeiroValor(int lo, int)
{
    return lo;
}

QList<QVariantMap> lotes()
{
    return linhas(QStringLiteral("SELECT id_lote_separacao, sequencia_lote, peso_produzido, peso_limite_lote,"
                                 " total_amostras, situacao FROM korva_pcp.lote_separacao"
                                 " ORDER BY id_lote_separacao"));
}

QVariantMap preEtiqueta(qint64 id)
{
    return linha(QStringLiteral("SELECT id_lote_separacao, sequencia_etiqueta, peso_liquido, amostra,"
                                " amostra_automatica, user_separacao_amostra, data_separacao_amostra,"
                                " ultima_etiqueta_lote, id_tabela_pcp, data_criacao FROM korva_pcp.pre_etiqueta"
                                " WHERE id_pre_etiqueta = :id"),
        { { QStringLiteral("id"), id } });
}

int inteiro(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QString::fromLatin1(coluna)).toInt();
}

double numero(const QVariantMap &linha, const char *coluna)
{
    return linha.value(QString::fromLatin1(coluna)).toDouble();
}

void coletar(qint64 pre)
{
    executar(QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET data_coleta_amostra = :agora"
                            " WHERE id_pre_etiqueta = :id"),
        { { QStringLiteral("agora"), QDateTime::currentDateTime() }, { QStringLiteral("id"), pre } });
}

} // namespace

class TstSepararLote : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }

    // Sample positions of a new lot: a 500 kg lot of 20 kg boxes holds 25; 4 samples after a sampled first box
    // fall one in [2, 8), then each in the 6 values from two past the previous one.
    void posicoesDeAmostra_data()
    {
        QTest::addColumn<int>("primeira");
        QTest::addColumn<double>("limite");
        QTest::addColumn<double>("pesoProduto");
        QTest::addColumn<int>("amostras");
        QTest::addColumn<int>("modo");
        QTest::addColumn<QList<int>>("esperado");
        enum { Primeiro, Ultimo };
        QTest::newRow("earliest") << 1 << 500.0 << 20.0 << 4 << int(Primeiro) << QList<int> { 2, 4, 6, 8 };
        QTest::newRow("latest") << 1 << 500.0 << 20.0 << 4 << int(Ultimo) << QList<int> { 7, 14, 21, 28 };
        QTest::newRow("first box not sampled") << 0 << 500.0 << 20.0 << 4 << int(Primeiro) << QList<int> { 1, 3, 5, 7 };
        QTest::newRow("more samples than boxes") << 0 << 40.0 << 20.0 << 3 << int(Ultimo) << QList<int> { 1, 3, 5 };
        QTest::newRow("product without net weight") << 1 << 500.0 << 0.0 << 4 << int(Primeiro) << QList<int> {};
        QTest::newRow("no sample boxes") << 1 << 500.0 << 20.0 << 0 << int(Primeiro) << QList<int> {};
    }
    void posicoesDeAmostra()
    {
        QFETCH(int, primeira);
        QFETCH(double, limite);
        QFETCH(double, pesoProduto);
        QFETCH(int, amostras);
        QFETCH(int, modo);
        QFETCH(QList<int>, esperado);
        const Sorteio sorteio = [modo](int lo, int hi) { return modo == 0 ? lo : hi - 1; };
        QCOMPARE(sortearPosicoes(primeira, limite, pesoProduto, amostras, sorteio), esperado);
    }

    // Any seed keeps every position in its window; one seed always gives the same positions.
    void posicoesComSementeFixa()
    {
        const auto sortear = [](quint32 semente) {
            auto gerador = std::make_shared<QRandomGenerator>(semente);
            return sortearPosicoes(1, 500, 20, 4, [gerador](int lo, int hi) { return gerador->bounded(lo, hi); });
        };
        for (quint32 semente = 1; semente <= 200; ++semente) {
            const QList<int> posicoes = sortear(semente);
            QCOMPARE(posicoes.size(), 4);
            int lo = 2;
            for (const int posicao : posicoes) {
                QVERIFY2(posicao >= lo && posicao < lo + 6, qPrintable(QString::number(posicao)));
                lo = posicao + 2;
            }
        }
        QCOMPARE(sortear(42), sortear(42));
    }

    // Thirty boxes of 1 kg into lots of 4.5 kg, first box and one drawn box sampled: lots of four boxes, each
    // closed when one more box would not fit, numbered 1 to 8; two samples a lot refused for collection, the
    // others recorded, flagged as last once the lot has its samples; the samples, collected and read again, are
    // recorded without touching their lots.
    void trintaCaixas_data() { addEngineRows(); }
    void trintaCaixas()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({});
        EstacaoSincrona estacao(Linhas::Serial, {}, primeiroValor);
        QList<qint64> amostras;
        for (int i = 0; i < 30; ++i) {
            const qint64 pre = 1001 + i;
            const DadosCaixa caixa = estacao.ler(caixaDe1Kg(pre));
            const int sequencia = i % 4 + 1;
            QCOMPARE(caixa.lote.sequenciaEtiqueta, sequencia);
            QCOMPARE(caixa.lote.novoLote, sequencia == 1);
            QCOMPARE(caixa.vERRO, sequencia <= 2 ? Erros::ERROR_0020 : ErroCaixa());
            if (sequencia <= 2)
                amostras.append(pre);
            const QVariantMap escrita = preEtiqueta(pre);
            QCOMPARE(inteiro(escrita, "sequencia_etiqueta"), sequencia);
            QCOMPARE(escrita.value(QStringLiteral("amostra")).toString(),
                sequencia <= 2 ? QStringLiteral("S") : QStringLiteral("N"));
            QCOMPARE(inteiro(escrita, "amostra_automatica"), sequencia <= 2 ? 1 : 0);
            QCOMPARE(escrita.value(QStringLiteral("data_separacao_amostra")).isNull(), sequencia > 2);
            QCOMPARE(inteiro(escrita, "ultima_etiqueta_lote"), sequencia <= 2 ? 0 : 1);
            QCOMPARE(numero(escrita, "peso_liquido"), 1.0);
            QCOMPARE(inteiro(escrita, "id_tabela_pcp"), 100);
        }
        const QList<QVariantMap> feitos = lotes();
        QCOMPARE(feitos.size(), 8);
        for (int i = 0; i < feitos.size(); ++i) {
            QCOMPARE(inteiro(feitos.at(i), "sequencia_lote"), i + 1);
            QCOMPARE(numero(feitos.at(i), "peso_produzido"), i < 7 ? 4.0 : 2.0);
            QCOMPARE(numero(feitos.at(i), "peso_limite_lote"), 4.5);
            QCOMPARE(inteiro(feitos.at(i), "total_amostras"), 2);
            QCOMPARE(feitos.at(i).value(QStringLiteral("situacao")).toString(),
                i < 7 ? QStringLiteral("F") : QStringLiteral("A"));
            const QList<QVariantMap> suas = linhas(QStringLiteral("SELECT sequencia_etiqueta, amostra"
                                                                  " FROM korva_pcp.pre_etiqueta"
                                                                  " WHERE id_lote_separacao = :lote"),
                { { QStringLiteral("lote"), feitos.at(i).value(QStringLiteral("id_lote_separacao")) } });
            QCOMPARE(suas.size(), i < 7 ? 4 : 2);
        }
        QCOMPARE(amostras.size(), 16);
        QCOMPARE(caixasGravadas(), 14);

        // Read again before collection: still waiting for it.
        QCOMPARE(estacao.ler(caixaDe1Kg(amostras.first())).vERRO, Erros::ERROR_0018);
        for (const qint64 pre : amostras) {
            coletar(pre);
            const DadosCaixa caixa = estacao.ler(caixaDe1Kg(pre));
            QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
            QVERIFY(!caixa.lote.separa);
        }
        QCOMPARE(caixasGravadas(), 30);
        QCOMPARE(lotes(), feitos);
    }

    // Last-box sampling takes the box that fills its lot, not the first box of the next lot.
    void ultimaCaixaDoLote_data() { addEngineRows(); }
    void ultimaCaixaDoLote()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .primeira = 0, .ultima = 1, .amostras = 0 });
        EstacaoSincrona estacao;
        QList<int> erros;
        for (qint64 pre = 1001; pre <= 1008; ++pre)
            erros.append(estacao.ler(caixaDe1Kg(pre)).vERRO.codigo);
        QCOMPARE(erros, (QList<int> { 0, 0, 0, 20, 0, 0, 0, 20 }));
        QCOMPARE(lotes().size(), 2);
        QCOMPARE(lotes().last().value(QStringLiteral("situacao")).toString(), QStringLiteral("F"));
    }

    // A lot with room is continued while its newest box is recent; after the pause time a new lot is opened.
    void tempoDeParada_data() { addEngineRows(); }
    void tempoDeParada()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .maximoKg = 100, .tempoParada = 0.5, .coleta = 0 });
        EstacaoSincrona estacao;
        QVERIFY(estacao.ler(caixaDe1Kg(1001)).vERRO.vazio());
        QVERIFY(estacao.ler(caixaDe1Kg(1002)).vERRO.vazio());
        QCOMPARE(lotes().size(), 1);
        // Thirteen hours since the lot's newest box.
        const QDateTime criacao = db::Query::toDateTime(preEtiqueta(1002).value(QStringLiteral("data_criacao")));
        QVERIFY(criacao.isValid());
        executar(QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET data_criacao = :antes"
                                " WHERE id_pre_etiqueta IN (1001, 1002)"),
            { { QStringLiteral("antes"), criacao.addSecs(-13 * 3600) } });
        const DadosCaixa caixa = estacao.ler(caixaDe1Kg(1003));
        QVERIFY(caixa.vERRO.vazio());
        QVERIFY(caixa.lote.novoLote);
        const QList<QVariantMap> feitos = lotes();
        QCOMPARE(feitos.size(), 2);
        QCOMPARE(feitos.first().value(QStringLiteral("situacao")).toString(), QStringLiteral("F"));
        QCOMPARE(numero(feitos.first(), "peso_produzido"), 2.0);
        QCOMPARE(inteiro(feitos.last(), "sequencia_lote"), 2);
        QCOMPARE(inteiro(preEtiqueta(1003), "sequencia_etiqueta"), 1);
    }

    // Lots by order: a box that would take its order past its quantity, and a box of an order while an earlier
    // started order of the destination still misses more than one average box (the first such order is named).
    // Neither writes anything.
    void controleDaOrdem_data() { addEngineRows(); }
    void controleDaOrdem()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .maximoKg = 1500, .coleta = 0, .porOP = 1 });
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 2.5, tipo_unidade_medida = 'P'"
                                " WHERE id_item_tabela_pcp = 1001"));
        EstacaoSincrona estacao;
        QVERIFY(estacao.ler(caixaDe1Kg(1001)).vERRO.vazio());
        QVERIFY(estacao.ler(caixaDe1Kg(1002)).vERRO.vazio());
        QCOMPARE(numero(lotes().first(), "peso_limite_lote"), 2.5);
        QCOMPARE(estacao.ler(caixaDe1Kg(1003)).vERRO, Erros::ERROR_0021);
        QVERIFY(preEtiqueta(1003).value(QStringLiteral("id_lote_separacao")).isNull());

        // Orders 98 and 99 of the same line, day, product and destination, both started (their items are closed,
        // so the box still goes to order 100).
        executar(
            QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 1000 WHERE id_item_tabela_pcp = 1001"));
        for (const qint64 ordem : { 98, 99 }) {
            executar(QStringLiteral("INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao,"
                                    " situacao, prioridade, operacao, origem, data_programacao, id_linha_producao,"
                                    " id_ordem_venda) VALUES (:ordem, 1, 'OP', 'A', 9, 'P', 'P', :hoje, 10, 1)"),
                { { QStringLiteral("ordem"), ordem }, { QStringLiteral("hoje"), QDate::currentDate().startOfDay() } });
            executar(QStringLiteral("INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
                                    " sequencial_produto, situacao, quantidade, tipo_unidade_medida)"
                                    " VALUES (:item, :ordem, 1, 'C', 1000, 'P')"),
                { { QStringLiteral("item"), ordem * 10 }, { QStringLiteral("ordem"), ordem } });
            executar(QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET id_tabela_pcp = :ordem, id_lote_separacao = 999,"
                                    " peso_liquido = 265.5 WHERE id_pre_etiqueta = :pre"),
                { { QStringLiteral("ordem"), ordem }, { QStringLiteral("pre"), 1100 + ordem } });
        }
        const DadosCaixa caixa = estacao.ler(caixaDe1Kg(1004));
        QCOMPARE(caixa.vERRO.texto,
            QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 98 ), falta pesar 1.234,50 Kg, é necessário"
                           " concluir a mesma!"));
        QVERIFY(preEtiqueta(1004).value(QStringLiteral("id_lote_separacao")).isNull());
        QCOMPARE(lotes().size(), 1);
        // An order whose pre-label closed its lots blocks no more.
        executar(
            QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET ultima_etiqueta_lote = 1 WHERE id_pre_etiqueta = 1198"));
        QCOMPARE(estacao.ler(caixaDe1Kg(1004)).vERRO.texto.section(QLatin1Char(')'), 0, 0),
            QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 99 "));
    }

    // Lots by order: an order starting while another order's lot is current is measured by its own weight, not
    // by that lot's, and opens its own lot.
    void ordemQueComeca_data() { addEngineRows(); }
    void ordemQueComeca()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .maximoKg = 1500, .coleta = 0, .porOP = 1 });
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 2.5, tipo_unidade_medida = 'P'"
                                " WHERE id_item_tabela_pcp = 1001"));
        // Order 98's lot of 3 kg, finished (its last label is marked).
        executar(QStringLiteral("INSERT INTO korva_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote,"
                                " sequencial_produto, sequencia_lote, peso_limite_lote, peso_produzido,"
                                " total_amostras, situacao) VALUES (900, 1, :hoje, 1, 1, 3, 3, 0, 'A')"),
            { { QStringLiteral("hoje"), QDate::currentDate().startOfDay() } });
        executar(QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET id_tabela_pcp = 98, id_lote_separacao = 900,"
                                " sequencia_etiqueta = 1, peso_liquido = 3, ultima_etiqueta_lote = 1,"
                                " data_criacao = :agora WHERE id_pre_etiqueta = 1198"),
            { { QStringLiteral("agora"), QDateTime::currentDateTime() } });
        EstacaoSincrona estacao;
        const DadosCaixa caixa = estacao.ler(caixaDe1Kg(1001));
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        QVERIFY(caixa.lote.novoLote);
        const QString porId = QStringLiteral("SELECT situacao, peso_limite_lote, sequencia_lote"
                                             " FROM korva_pcp.lote_separacao WHERE id_lote_separacao = :id");
        QCOMPARE(linha(porId, { { QStringLiteral("id"), 900 } }).value(QStringLiteral("situacao")).toString(),
            QStringLiteral("F"));
        const QVariantMap novo = linha(porId, { { QStringLiteral("id"), caixa.lote.idLoteSeparacao } });
        QCOMPARE(numero(novo, "peso_limite_lote"), 2.5);
        QCOMPARE(inteiro(novo, "sequencia_lote"), 2);
    }

    // Lots are the order's: with another order's lot current and room in it, the first box of an order opens a
    // lot of its own, with its own limit (the destination's kilograms, or the order's quantity when lots go by
    // order), and its next box continues that lot.
    void ordemSemEtiquetaNoLote_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("porOP");
        QTest::addColumn<double>("limite");
        for (const auto &[nome, engine] : motores()) {
            QTest::addRow("%s: lots by weight", qPrintable(nome)) << engine << 0 << 100.0;
            QTest::addRow("%s: lots by order", qPrintable(nome)) << engine << 1 << 50.0;
        }
    }
    void ordemSemEtiquetaNoLote()
    {
        QFETCH(int, engine);
        QFETCH(int, porOP);
        QFETCH(double, limite);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .maximoKg = 100, .coleta = 0, .porOP = porOP });
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 50, tipo_unidade_medida = 'P'"
                                " WHERE id_item_tabela_pcp = 1001"));
        // Order 98's open lot of 200 kg holds one box of 1 kg, just weighed.
        const qint64 outro = qint64(db::ProximoValorSequence(QStringLiteral("KORVA_PCP.SQ_LOTE_SEPARACAO")));
        executar(QStringLiteral("INSERT INTO korva_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote,"
                                " sequencial_produto, sequencia_lote, peso_limite_lote, peso_produzido,"
                                " total_amostras, situacao) VALUES (:id, 1, :hoje, 1, 1, 200, 1, 0, 'A')"),
            { { QStringLiteral("id"), outro }, { QStringLiteral("hoje"), QDate::currentDate().startOfDay() } });
        executar(QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET id_tabela_pcp = 98, id_lote_separacao = :id,"
                                " sequencia_etiqueta = 1, peso_liquido = 1, data_criacao = :agora"
                                " WHERE id_pre_etiqueta = 1198"),
            { { QStringLiteral("id"), outro }, { QStringLiteral("agora"), QDateTime::currentDateTime() } });
        EstacaoSincrona estacao;
        const DadosCaixa primeira = estacao.ler(caixaDe1Kg(1001));
        QVERIFY2(primeira.vERRO.vazio(), qPrintable(primeira.vERRO.texto));
        QVERIFY(primeira.lote.novoLote);
        QVERIFY(primeira.lote.idLoteSeparacao != outro);
        QCOMPARE(primeira.lote.sequenciaEtiqueta, 1);
        const DadosCaixa segunda = estacao.ler(caixaDe1Kg(1002));
        QVERIFY2(segunda.vERRO.vazio(), qPrintable(segunda.vERRO.texto));
        QCOMPARE(segunda.lote.idLoteSeparacao, primeira.lote.idLoteSeparacao);
        QCOMPARE(segunda.lote.sequenciaEtiqueta, 2);
        const QVariantMap novo = lotes().last();
        QCOMPARE(numero(novo, "peso_limite_lote"), limite);
        QCOMPARE(numero(novo, "peso_produzido"), 2.0);
        QCOMPARE(inteiro(novo, "sequencia_lote"), 2);
    }

    // Lots by order: the destination's kilograms a lot, less what the order has in lots, must take the box.
    void restanteDoDestino_data() { addEngineRows(); }
    void restanteDoDestino()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .maximoKg = 1.5, .coleta = 0, .porOP = 1 });
        EstacaoSincrona estacao;
        QVERIFY(estacao.ler(caixaDe1Kg(1001)).vERRO.vazio());
        QCOMPARE(estacao.ler(caixaDe1Kg(1002)).vERRO, Erros::ERROR_0021);
        QVERIFY(estacao.ler(leitura(123, 1002, 12, QStringLiteral("500"))).vERRO.vazio());
        QCOMPARE(numero(lotes().first(), "peso_produzido"), 1.5);
    }

    // A product without net weight, or a destination without sample boxes, draws no positions: the lot is
    // opened and its boxes go on, none drawn as a sample.
    void nadaASortear_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<double>("pesoProduto");
        QTest::addColumn<int>("amostras");
        for (const auto &[nome, engine] : motores()) {
            QTest::addRow("%s: product without net weight", qPrintable(nome)) << engine << 0.0 << 2;
            QTest::addRow("%s: no sample boxes", qPrintable(nome)) << engine << 0.9 << 0;
        }
    }
    void nadaASortear()
    {
        QFETCH(int, engine);
        QFETCH(double, pesoProduto);
        QFETCH(int, amostras);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .primeira = 0, .amostras = amostras });
        executar(QStringLiteral("UPDATE korva_ven.produto SET peso_liquido = :peso WHERE sequencial_produto = 1"),
            { { QStringLiteral("peso"), pesoProduto } });
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 1000, tipo_unidade_medida = 'P'"
                                " WHERE id_item_tabela_pcp = 1001"));
        EstacaoSincrona estacao(Linhas::Serial, {}, primeiroValor);
        for (qint64 pre = 1001; pre <= 1006; ++pre) {
            const DadosCaixa caixa = estacao.ler(caixaDe1Kg(pre));
            QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        }
        QCOMPARE(lotes().size(), 2);
        QCOMPARE(caixasGravadas(), 6);
    }

    // Sampling on without random sampling: a box that is neither the lot's first nor its last nor completes the
    // item is no sample and is recorded; read again, it is a used box and its weight stays counted once.
    void semRegraNaoEhAmostra_data() { addEngineRows(); }
    void semRegraNaoEhAmostra()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .maximoKg = 100, .primeira = 0, .aleatoria = 0 });
        EstacaoSincrona estacao;
        for (const qint64 pre : { 1001, 1002 }) {
            const DadosCaixa caixa = estacao.ler(caixaDe1Kg(pre));
            QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
            QVERIFY(caixa.lote.separa);
            QCOMPARE(preEtiqueta(pre).value(QStringLiteral("amostra")).toString(), QStringLiteral("N"));
        }
        QCOMPARE(caixasGravadas(), 2);
        QCOMPARE(estacao.ler(caixaDe1Kg(1001)).vERRO, Erros::ERROR_0005);
        QCOMPARE(lotes().size(), 1);
        QCOMPARE(numero(lotes().first(), "peso_produzido"), 2.0);
        QCOMPARE(inteiro(preEtiqueta(1001), "sequencia_etiqueta"), 1);
        QCOMPARE(inteiro(preEtiqueta(1002), "sequencia_etiqueta"), 2);
    }

    // A failure while recording undoes the box's lot and pre-label writes with the box.
    void falhaDesfazOLote_data() { addEngineRows(); }
    void falhaDesfazOLote()
    {
        QFETCH(int, engine);
        const auto plant = plantaDeCaixas(db::Engine(engine));
        QVERIFY(plant);
        destinoComLotes({ .coleta = 0 });
        EstacaoSincrona estacao;
        QVERIFY(estacao.ler(caixaDe1Kg(1001)).vERRO.vazio());
        falhaAposGravar(db::Engine(engine), true);
        QString falha;
        const DadosCaixa caixa = estacao.ler(caixaDe1Kg(1002), &falha);
        QVERIFY2(falha.contains(QStringLiteral("falha injetada")), qPrintable(falha));
        QCOMPARE(caixa.lote.idLoteSeparacao, qint64(0));
        QVERIFY(preEtiqueta(1002).value(QStringLiteral("id_lote_separacao")).isNull());
        QCOMPARE(numero(lotes().first(), "peso_produzido"), 1.0);
        falhaAposGravar(db::Engine(engine), false);
        QVERIFY(estacao.ler(caixaDe1Kg(1002)).vERRO.vazio());
        QCOMPARE(numero(lotes().first(), "peso_produzido"), 2.0);
        QCOMPARE(inteiro(preEtiqueta(1002), "sequencia_etiqueta"), 2);
    }

    // The demo's serial line: product 1005 goes to the export destination, whose first box of a lot is a sample;
    // collected, it is recorded when read again.
    void plantaDemonstracao_data() { addEngineRows(); }
    void plantaDemonstracao()
    {
        QFETCH(int, engine);
        const auto plant = createPlant(db::Engine(engine), true);
        QVERIFY(plant);
        plant->bindDataBase();
        EstacaoSincrona estacao(5);
        const QString texto = leitura(1005, 50004, 12, QStringLiteral("12345"));
        const DadosCaixa amostra = estacao.ler(texto);
        QCOMPARE(amostra.vERRO, Erros::ERROR_0020);
        QCOMPARE(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString(),
            Erros::ERROR_0020.texto);
        QCOMPARE(numero(lotes().first(), "peso_limite_lote"), 500.0);
        QCOMPARE(numero(lotes().first(), "peso_produzido"), amostra.leitura.Peso_Gravar);
        QCOMPARE(preEtiqueta(50004).value(QStringLiteral("amostra")).toString(), QStringLiteral("S"));
        QCOMPARE(estacao.ler(texto).vERRO, Erros::ERROR_0018);
        coletar(50004);
        const DadosCaixa gravada = estacao.ler(texto);
        QVERIFY2(gravada.vERRO.vazio(), qPrintable(gravada.vERRO.texto));
        QCOMPARE(linhasProducaoAutomatica().last().value(QStringLiteral("mensagem_erro")).toString(),
            QStringLiteral("Gerado Lote Entrada"));
        QCOMPARE(numero(lotes().first(), "peso_produzido"), amostra.leitura.Peso_Gravar);
    }

    // Two stations on one server placing boxes of one product at the same moment: every lot weighs what its boxes
    // weigh, no number repeats in a lot or among the day's lots.
    void duasEstacoesNoMesmoLote()
    {
        if (!postgresAvailable())
            QSKIP("needs the PostgreSQL test server");
        const auto plant = plantaDeCaixas(db::Engine::Postgres);
        QVERIFY(plant);
        destinoComLotes({ .maximoKg = 5.5, .coleta = 0 });
        constexpr int porEstacao = 25;
        std::barrier juntas(2);
        QStringList erros[2];
        const auto estacao = [&](int n) {
            EstacaoSincrona sincrona;
            for (int i = 0; i < porEstacao; ++i) {
                juntas.arrive_and_wait();
                QString falha;
                const DadosCaixa caixa = sincrona.ler(caixaDe1Kg(1001 + n * porEstacao + i), &falha);
                erros[n].append(falha.isEmpty() ? caixa.vERRO.texto : falha);
            }
        };
        QThread *a = QThread::create(estacao, 0);
        QThread *b = QThread::create(estacao, 1);
        a->start();
        b->start();
        QVERIFY(a->wait(120000));
        QVERIFY(b->wait(120000));
        delete a;
        delete b;
        QCOMPARE(erros[0], QStringList(porEstacao, QString()));
        QCOMPARE(erros[1], QStringList(porEstacao, QString()));
        QCOMPARE(caixasGravadas(), 2 * porEstacao);

        const QList<QVariantMap> feitos = lotes();
        QCOMPARE(feitos.size(), 10);
        for (int i = 0; i < feitos.size(); ++i) {
            QCOMPARE(inteiro(feitos.at(i), "sequencia_lote"), i + 1);
            const QList<QVariantMap> suas = linhas(QStringLiteral("SELECT sequencia_etiqueta, peso_liquido"
                                                                  " FROM korva_pcp.pre_etiqueta"
                                                                  " WHERE id_lote_separacao = :lote"
                                                                  " ORDER BY sequencia_etiqueta"),
                { { QStringLiteral("lote"), feitos.at(i).value(QStringLiteral("id_lote_separacao")) } });
            QCOMPARE(suas.size(), 5);
            QCOMPARE(numero(feitos.at(i), "peso_produzido"), 5.0);
            for (int s = 0; s < suas.size(); ++s)
                QCOMPARE(inteiro(suas.at(s), "sequencia_etiqueta"), s + 1);
        }
    }
};

QTEST_GUILESS_MAIN(TstSepararLote)
#include "tst_separarlote.moc"
