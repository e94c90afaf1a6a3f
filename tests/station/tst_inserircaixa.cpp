// Recording a box: its number, the order item closed at its quantity, piece control, the layout, one transaction
// that leaves nothing behind, and two stations recording at once on one server.

#include "BuscaLayout.h"
#include "CaixaTeste.h"
#include "CatalogoErros.h"
#include "DadosCaixa.h"
#include "Query.h"
#include "TestPlant.h"
#include "ValidarEtiqueta.h"

#include <QTest>
#include <QThread>

#include <barrier>

using namespace korva;
using namespace korva::station;
using korva::labels::PesagensDesossa;
using korva::labels::QUANTIDADE_PC_RESTANTE;
using namespace korva::test;

namespace {

QString situacaoDoItem(qint64 item)
{
    return linha(QStringLiteral("SELECT situacao FROM korva_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = :id"),
        { { QStringLiteral("id"), item } })
        .value(QStringLiteral("situacao"))
        .toString();
}

// Boxes already produced for item 1001, of the given weight each, with ids from 10000.
void caixasProduzidas(int quantas, double peso)
{
    if (quantas == 0)
        return;
    executar(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 FROM dual UNION ALL SELECT i + 1 FROM n WHERE i < :quantas)"
                       " INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto,"
                       " id_tabela_pcp, id_item_tabela_pcp, peso, quantidade, producao)"
                       " SELECT 10000 + i, 'P' || i, 1, 100, 1001, CAST(:peso AS numeric), 1, 1 FROM n"),
        { { QStringLiteral("quantas"), quantas }, { QStringLiteral("peso"), peso } });
}

} // namespace

class TstInserirCaixa : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;
    // The item closing cases share one plant per engine, emptied of boxes between them.
    std::unique_ptr<TestPlant> m_plantaItem;

    std::unique_ptr<TestPlant> planta(int engine)
    {
        // A plant releases "Data_Base" when it goes: the shared one goes before another is bound.
        m_plantaItem.reset();
        return plantaDeCaixas(db::Engine(engine));
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }

    // A box whose number cannot be made is not recorded: no box, and its error row names none.
    void semNumeroNaoGrava_data() { addEngineRows(); }
    void semNumeroNaoGrava()
    {
        QFETCH(int, engine);
        const auto plant = planta(engine);
        QVERIFY(plant);
        executar(
            QStringLiteral("UPDATE korva_pcp.linha_producao SET codigo_fabrica = NULL WHERE id_linha_producao = 10"));
        EstacaoSincrona estacao;
        const DadosCaixa caixa = estacao.ler(leitura(123, 1001, 12, QStringLiteral("950")));
        QCOMPARE(caixa.vERRO.codigo, 9999);
        QVERIFY(caixa.vERRO.texto.startsWith(Erros::ERROR_9999.texto));
        QCOMPARE(caixasGravadas(), 0);
        const QVariantMap erro = linhasProducaoAutomatica().last();
        QCOMPARE(erro.value(QStringLiteral("mensagem_erro")).toString(), caixa.vERRO.texto);
        QVERIFY(erro.value(QStringLiteral("id_lote_entrada")).isNull());
        QVERIFY(estacao.saida.logs().contains(QStringLiteral("Gerado Numero Caixa:")));
    }

    // The item is closed when the box that reaches its quantity increased by its tolerance (5 %) is recorded, and no
    // box goes to it afterwards.
    void itemConcluido_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("unidade");
        QTest::addColumn<double>("quantidade");
        QTest::addColumn<int>("anteriores");
        QTest::addColumn<double>("pesoAnterior");
        QTest::addColumn<QString>("situacao");
        const QList<std::tuple<const char *, QString, double, int, double, QString>> casos {
            { "units: 105 of 100 + 5 %", QStringLiteral("U"), 100, 104, 1, QStringLiteral("C") },
            { "units: 100 of 100 + 5 %, within the tolerance", QStringLiteral("U"), 100, 99, 1, QStringLiteral("A") },
            { "weight: 42 kg of 40 + 5 %", QStringLiteral("P"), 40, 41, 1, QStringLiteral("C") },
            { "weight: 1 g short of 42.001 kg", QStringLiteral("P"), 40.001, 41, 1, QStringLiteral("A") },
        };
        for (const auto &[nome, engine] : motores())
            for (const auto &[caso, unidade, quantidade, anteriores, peso, situacao] : casos)
                QTest::addRow("%s: %s", qPrintable(nome), caso)
                    << engine << unidade << quantidade << anteriores << peso << situacao;
    }
    void itemConcluido()
    {
        QFETCH(int, engine);
        QFETCH(QString, unidade);
        QFETCH(double, quantidade);
        QFETCH(int, anteriores);
        QFETCH(double, pesoAnterior);
        QFETCH(QString, situacao);
        if (!m_plantaItem || int(m_plantaItem->engine()) != engine) {
            auto nova = planta(engine);
            QVERIFY(nova);
            m_plantaItem = std::move(nova);
        }
        executar(QStringLiteral("DELETE FROM korva_pcp.lote_entrada WHERE id_lote_entrada <> 500"));
        executar(QStringLiteral("DELETE FROM korva_pcp.producao_automatica WHERE id_producao_automatica > 4"));
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET situacao = 'A' WHERE id_item_tabela_pcp = 1001"));
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = :quantidade, tolerancia = 5,"
                                " tipo_unidade_medida = :unidade WHERE id_item_tabela_pcp = 1001"),
            { { QStringLiteral("quantidade"), quantidade }, { QStringLiteral("unidade"), unidade } });
        caixasProduzidas(anteriores, pesoAnterior);
        EstacaoSincrona estacao;
        QVERIFY(estacao.ler(leitura(123, 1001, 12, QStringLiteral("1000"))).vERRO.vazio());
        QCOMPARE(situacaoDoItem(Caixas::Item123), situacao);
        const DadosCaixa seguinte = estacao.ler(leitura(123, 1002, 12, QStringLiteral("950")));
        QCOMPARE(seguinte.vERRO.texto, situacao == QLatin1String("C") ? Erros::ERROR_0006.texto : QString());
    }

    // The pieces the raw material still allows (the station counts the deboning weighings of the group's raw
    // material only), the box that would exceed them, and an item without a usable factor that allows none.
    void controleDePecas_data() { addEngineRows(); }
    void controleDePecas()
    {
        QFETCH(int, engine);
        const auto plant = planta(engine);
        QVERIFY(plant);
        for (const char *sql :
            {
                // Piece control from the internal-market destination, on a line that keeps it.
                "INSERT INTO korva_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,"
                " utiliza_controle_peca) VALUES (1, 'Mercado interno', 1, 'D', 1)",
                "UPDATE korva_pcp.linha_producao SET desativar_controle_pc_produz = 0 WHERE id_linha_producao = 10",
                // Three pieces of the family's raw material deboned for the order.
                "INSERT INTO korva_pcp.familia_produto (id_familia_produto, descricao) VALUES (1, 'F')",
                "INSERT INTO korva_pcp.familia_materia_prima (id_familia_produto, id_material) VALUES (1, 1)",
                "UPDATE korva_ven.grupo_produto SET id_familia_produto = 1 WHERE id_grupo_produto = 1",
                "INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)"
                " VALUES (50, 1, 'Desossa', 'D'), (60, 1, 'Abate', 'M')",
                "INSERT INTO korva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao)"
                " VALUES (1, 100, 50)",
                "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto)"
                " VALUES (1, 1, 1), (2, 1, 1), (3, 1, 2)",
                // A weighing of a material outside the family's raw material: no head for the station.
                "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, id_material) VALUES (8, '800', 2)",
                "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto)"
                " VALUES (4, 1, 8)",
                "UPDATE korva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 1"
                " WHERE id_item_tabela_pcp = 1001",
                // Two carcasses of the order's day, and one of the day before that does not count. The item has
                // no sales order: the day's carcasses count once for the one internal-market destination.
                "INSERT INTO korva_pec.lote_abate (id_lote_abate, codigo_empresa, data_abate)"
                " VALUES (1, 1, :hoje), (2, 1, :ontem)",
                "INSERT INTO korva_pec.registro_abate (id_registro_abate, id_lote_abate, id_linha_producao,"
                " id_item_tabela_pcp) VALUES (1, 1, 60, 1001), (2, 1, 60, 1002), (3, 2, 60, 1001)",
                // Boxed already: 2 pieces of the product, 1 of another product of its group, 1 of its composition.
                "INSERT INTO korva_ven.grupo_produto (id_grupo_produto, descricao) VALUES (2, 'Composição')",
                "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, id_grupo_produto)"
                " VALUES (7, '700', 2)",
                "INSERT INTO korva_pcp.familia_composicao_produto (sequencial_produto, id_grupo_produto) VALUES (1, 2)",
                "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, sequencial_produto, id_tabela_pcp, quantidade,"
                " producao) VALUES (10001, 1, 100, 2, 1), (10002, 2, 100, 1, 1), (10003, 7, 100, 1, 1),"
                " (10004, 1, 999, 5, 1)",
            }) {
            const QString texto = QString::fromLatin1(sql);
            executar(texto,
                texto.contains(QLatin1String(":hoje"))
                    ? QVariantMap { { QStringLiteral("hoje"), QDate::currentDate().startOfDay() },
                        { QStringLiteral("ontem"), QDate::currentDate().addDays(-1).startOfDay() } }
                    : QVariantMap());
        }
        const auto restante = [](PesagensDesossa pesagens = PesagensDesossa::MateriaPrimaDoGrupo) {
            return QUANTIDADE_PC_RESTANTE(QStringLiteral("123"), Caixas::Item123, pesagens);
        };
        QCOMPARE(restante(), 1.0);
        QCOMPARE(restante(PesagensDesossa::Todas), 2.0);
        const QString fator = QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = %1"
                                             " WHERE id_item_tabela_pcp = 1001");
        executar(fator.arg(2));
        // The product and its composition rounded up on their own, the group by its boxes' own items: 5 - 1 - 1 - 1.
        QCOMPARE(restante(), 2.0);

        EstacaoSincrona estacao;
        // An item without a factor, or with a zero one, allows no piece.
        for (const char *semFator : { "NULL", "0" }) {
            executar(fator.arg(QLatin1String(semFator)));
            QCOMPARE(restante(), 0.0);
            QCOMPARE(estacao.ler(leitura(123, 1002, 1, QStringLiteral("950"))).vERRO, Erros::ERROR_0017);
        }
        executar(fator.arg(1));

        QCOMPARE(estacao.ler(leitura(123, 1001, 2, QStringLiteral("950"))).vERRO, Erros::ERROR_0017);
        const DadosCaixa uma = estacao.ler(leitura(123, 1002, 1, QStringLiteral("950")));
        QVERIFY2(uma.vERRO.vazio(), qPrintable(uma.vERRO.texto));
        QVERIFY(uma.ordem.utilizaControlePC);
        QCOMPARE(estacao.ler(leitura(123, 1003, 1, QStringLiteral("950"))).vERRO, Erros::ERROR_0017);
    }

    // The label layout: the item's, its reprocessing one on a reprocessing line, else the material's when active.
    void layout_data() { addEngineRows(); }
    void layout()
    {
        QFETCH(int, engine);
        const auto plant = planta(engine);
        QVERIFY(plant);
        executar(QStringLiteral("INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, ativo)"
                                " VALUES (2, 'Item', 1), (3, 'Reprocesso', 1)"));
        EstacaoSincrona estacao;
        DadosCaixa caixa = estacao.ler(leitura(123, 1001, 12, QStringLiteral("950")));
        QVERIFY(caixa.vERRO.vazio());
        QCOMPARE(BuscaLayout(caixa), 1.0);
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET id_layout_exp = 2, id_layout_exp_reprocesso = 3"
                                " WHERE id_item_tabela_pcp = 1001"));
        QCOMPARE(BuscaLayout(caixa), 2.0);
        caixa.ordem.Operacao = QStringLiteral("RP");
        QCOMPARE(BuscaLayout(caixa), 2.0);
        caixa.ordem.parametros.informar_layout_reprocesso = 1;
        QCOMPARE(BuscaLayout(caixa), 3.0);
        caixa.ordem.Operacao = QStringLiteral("RE");
        QCOMPARE(BuscaLayout(caixa), 1.0);
        executar(QStringLiteral("UPDATE korva_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 1"));
        QCOMPARE(BuscaLayout(caixa), 0.0);
    }

    // A failure after the box was inserted leaves nothing: no box, no closed item, an error row without box id;
    // read again, the box is recorded once.
    void falhaDepoisDeGravarNaoDeixaNada_data() { addEngineRows(); }
    void falhaDepoisDeGravarNaoDeixaNada()
    {
        QFETCH(int, engine);
        const auto plant = planta(engine);
        QVERIFY(plant);
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 1 WHERE id_item_tabela_pcp = 1001"));
        falhaAposGravar(db::Engine(engine), true);
        EstacaoSincrona estacao;
        const QString texto = leitura(123, 1001, 12, QStringLiteral("950"));
        QString falha;
        const DadosCaixa caixa = estacao.ler(texto, &falha);
        QVERIFY2(falha.contains(QStringLiteral("falha injetada")), qPrintable(falha));
        QCOMPARE(caixasGravadas(), 0);
        QCOMPARE(situacaoDoItem(Caixas::Item123), QStringLiteral("A"));
        QCOMPARE(caixa.gravacao.vIdLoteEntrada, 0.0);
        const QVariantMap erro = linhasProducaoAutomatica().last();
        QVERIFY(erro.value(QStringLiteral("mensagem_erro")).toString().startsWith(Erros::ERROR_9999.texto));
        QVERIFY(erro.value(QStringLiteral("id_lote_entrada")).isNull());
        QCOMPARE(erro.value(QStringLiteral("id_pre_etiqueta")).toLongLong(), 1001);
        QCOMPARE(linhas(QStringLiteral("SELECT chave FROM korva.clausula_in")).size(), 0);

        falhaAposGravar(db::Engine(engine), false);
        EstacaoSincrona reiniciada;
        QVERIFY(reiniciada.ler(texto).vERRO.vazio());
        QCOMPARE(reiniciada.ler(texto).vERRO, Erros::ERROR_0005);
        QCOMPARE(caixasGravadas(), 1);
        QCOMPARE(situacaoDoItem(Caixas::Item123), QStringLiteral("C"));
    }

    // Two stations on one server reading at the same moment: each shared pre-label gives one box and one
    // ERROR_0005, box numbers never repeat, and the item closes at its quantity with every box counted.
    void duasEstacoesAoMesmoTempo()
    {
        if (!postgresAvailable())
            QSKIP("needs the PostgreSQL test server");
        const auto plant = planta(int(db::Engine::Postgres));
        QVERIFY(plant);
        constexpr int compartilhadas = 20;
        constexpr int proprias = 20;
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = :quantidade"
                                " WHERE id_item_tabela_pcp = 1001"),
            { { QStringLiteral("quantidade"), compartilhadas + 2 * proprias } });

        // The last boxes commit slowly, after their count: a station that counted without waiting for the other's
        // box would find the item one box short.
        executar(QStringLiteral("CREATE FUNCTION korva_pcp.devagar_teste() RETURNS trigger LANGUAGE plpgsql AS $$"
                                " BEGIN IF NEW.mensagem_erro = 'Gerado Lote Entrada' AND (SELECT COUNT(*)"
                                " FROM korva_pcp.lote_entrada WHERE id_item_tabela_pcp = 1001) >= %1"
                                " THEN PERFORM pg_sleep(0.5); END IF; RETURN NEW; END $$")
                     .arg(compartilhadas + 2 * proprias - 1));
        executar(QStringLiteral("CREATE TRIGGER devagar_teste AFTER INSERT ON korva_pcp.producao_automatica"
                                " FOR EACH ROW EXECUTE FUNCTION korva_pcp.devagar_teste()"));

        std::barrier juntas(2);
        QStringList erros[2];
        const auto estacao = [&](int n) {
            EstacaoSincrona sincrona;
            for (int i = 0; i < compartilhadas + proprias; ++i) {
                const qint64 pre
                    = i < compartilhadas ? 1001 + i : 1001 + compartilhadas + n * proprias + i - compartilhadas;
                juntas.arrive_and_wait();
                QString falha;
                const DadosCaixa caixa = sincrona.ler(leitura(123, pre, 12, QStringLiteral("950")), &falha);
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

        for (int i = 0; i < compartilhadas; ++i) {
            QStringList par { erros[0].at(i), erros[1].at(i) };
            par.sort();
            QCOMPARE(par, QStringList({ QString(), Erros::ERROR_0005.texto }));
        }
        for (int i = compartilhadas; i < compartilhadas + proprias; ++i) {
            QCOMPARE(erros[0].at(i), QString());
            QCOMPARE(erros[1].at(i), QString());
        }
        QCOMPARE(caixasGravadas(), compartilhadas + 2 * proprias);
        QCOMPARE(linhas(QStringLiteral("SELECT DISTINCT numero_caixa FROM korva_pcp.lote_entrada"
                                       " WHERE id_lote_entrada < 500"))
                     .size(),
            compartilhadas + 2 * proprias);
        QCOMPARE(linhas(QStringLiteral("SELECT id_pre_etiqueta FROM korva_pcp.producao_automatica"
                                       " WHERE id_lote_entrada IS NOT NULL AND id_pre_etiqueta BETWEEN 1001 AND 1100"
                                       " GROUP BY id_pre_etiqueta HAVING COUNT(*) > 1"))
                     .size(),
            0);
        QCOMPARE(situacaoDoItem(Caixas::Item123), QStringLiteral("C"));
    }
};

QTEST_GUILESS_MAIN(TstInserirCaixa)
#include "tst_inserircaixa.moc"
