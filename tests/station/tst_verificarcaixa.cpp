// The box checks and the recording: read strings through the station's own cycle on a real plant, and the rows
// they leave (the box and its row, or the error row).

#include "CaixaTeste.h"
#include "CatalogoErros.h"
#include "CommonRoutines.h"
#include "DadosCaixa.h"
#include "Fornecedor.h"
#include "Query.h"
#include "TestPlant.h"

#include <QTest>

using namespace korva;
using namespace korva::station;
using namespace korva::test;

namespace {

QVariantMap ultimaLinhaProducao()
{
    const QList<QVariantMap> todas = linhasProducaoAutomatica();
    return todas.isEmpty() ? QVariantMap() : todas.last();
}

const QVariant semPreEtiqueta(QMetaType(QMetaType::LongLong));

} // namespace

class TstVerificarCaixa : public QObject
{
    Q_OBJECT

    ErrosInesperados m_inesperados;
    std::unique_ptr<TestPlant> m_plant;
    // m_plant holds the demo plant rather than the box fixture.
    bool m_demonstracao = false;

    // One plant per engine, shared by the rows of a table: every row reads its own pre-label.
    bool planta(int engine)
    {
        if (m_plant && int(m_plant->engine()) == engine && !m_demonstracao)
            return true;
        m_plant.reset();
        m_demonstracao = false;
        m_plant = createPlant(db::Engine(engine));
        if (!m_plant)
            return false;
        m_plant->bindDataBase();
        prepararCaixas();
        return true;
    }

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    void cleanup() { QCOMPARE(m_inesperados.tomar(), QStringList()); }
    void cleanupTestCase() { m_plant.reset(); }

    // A read string in, the box or the refusal out: each check in its order with its code.
    void leituraParaLinhas_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("fornecedor");
        QTest::addColumn<QString>("erro");
        QTest::addColumn<double>("peso");
        QTest::addColumn<QVariant>("preEtiquetaDoErro");
        struct Caso
        {
            const char *nome;
            QString texto;
            QString erro;
            double peso = 0;
            QVariant preEtiquetaDoErro = semPreEtiqueta;
            QString fornecedor = {};
        };
        const QList<Caso> casos {
            { "product 123, pre-label, 12 pieces, 950 g", leitura(123, 1001, 12, QStringLiteral("950")), {}, 0.95 },
            { "pre-label of ten zeros", leitura(123, 0, 12, QStringLiteral("950")), Erros::ERROR_0001.texto, 0,
                qint64(0) },
            { "product code zero", leitura(0, 1002, 12, QStringLiteral("950")), Erros::ERROR_0001.texto },
            { "product code no number", QStringLiteral("00000012X0000001003110012%950g"), Erros::ERROR_0001.texto },
            { "pre-label no number", QStringLiteral("00000012300000010A4110012%950g"), Erros::ERROR_0004.texto },
            { "unknown pre-label", leitura(123, 9999, 12, QStringLiteral("950")), Erros::ERROR_0004.texto },
            { "pre-label of an inactive line", leitura(123, 1301, 12, QStringLiteral("950")), Erros::ERROR_0014.texto,
                0, qint64(1301) },
            { "sample not collected", leitura(123, 1302, 12, QStringLiteral("950")), Erros::ERROR_0018.texto, 0,
                qint64(1302) },
            { "sample collected", leitura(123, 1303, 12, QStringLiteral("950")), {}, 0.95 },
            { "weight no number", leitura(123, 1005, 12, QStringLiteral("9A0")), Erros::ERROR_0002.texto, 0,
                qint64(1005) },
            { "weight zero", leitura(123, 1006, 12, QStringLiteral("0")), Erros::ERROR_0002.texto, 0, qint64(1006) },
            { "pieces no number", QStringLiteral("0000001230000001007110X1%950g"), Erros::ERROR_0010.texto, 0,
                qint64(1007) },
            { "Asuan pieces 00", leitura(123, 1008, 0, QStringLiteral("950")), Erros::ERROR_0010.texto, 0, qint64(1008),
                Fornecedor::Asuan },
            { "pieces 00 elsewhere: below the item's minimum", leitura(123, 1009, 0, QStringLiteral("950")),
                Erros::ERROR_0011.texto, 0, qint64(1009) },
            { "41 pieces", leitura(123, 1010, 41, QStringLiteral("950")), Erros::ERROR_0012.texto, 0, qint64(1010) },
            { "item minimum", leitura(123, 1011, 1, QStringLiteral("500")), {}, 0.5 },
            { "1 g below the item minimum", leitura(123, 1012, 1, QStringLiteral("499")), Erros::ERROR_0008.texto, 0,
                qint64(1012) },
            { "item maximum", leitura(123, 1013, 40, QStringLiteral("1000")), {}, 1.0 },
            { "1 g above the item maximum", leitura(123, 1014, 40, QStringLiteral("1001")), Erros::ERROR_0009.texto, 0,
                qint64(1014) },
            { "gross 20: 70 % less the box", leitura(200, 1015, 10, QStringLiteral("14500")), {}, 14.0 },
            { "gross 20: 1 g below", leitura(200, 1016, 10, QStringLiteral("14499")), Erros::ERROR_0008.texto, 0,
                qint64(1016) },
            { "gross 20: 170 % less the box", leitura(200, 1017, 10, QStringLiteral("34500")), {}, 34.0 },
            { "gross 20: 1 g above", leitura(200, 1018, 10, QStringLiteral("34501")), Erros::ERROR_0009.texto, 0,
                qint64(1018) },
            { "standard weight A, any scale weight", leitura(300, 1019, 10, QStringLiteral("123")), {}, 10.0 },
            { "standard weight V within", leitura(400, 1020, 10, QStringLiteral("10200")), {}, 10.0 },
            { "standard weight V 1 g outside", leitura(400, 1021, 10, QStringLiteral("9799")), Erros::ERROR_0015.texto,
                0, qint64(1021) },
            { "product without order", leitura(999, 1022, 10, QStringLiteral("950")), Erros::ERROR_0006.texto, 0,
                qint64(1022) },
        };
        for (const auto &[nome, engine] : motores())
            for (const Caso &c : casos)
                QTest::addRow("%s: %s", qPrintable(nome), c.nome)
                    << engine << c.texto << c.fornecedor << c.erro << c.peso << c.preEtiquetaDoErro;
    }
    void leituraParaLinhas()
    {
        QFETCH(int, engine);
        QFETCH(QString, texto);
        QFETCH(QString, fornecedor);
        QFETCH(QString, erro);
        QFETCH(double, peso);
        QFETCH(QVariant, preEtiquetaDoErro);
        QVERIFY(planta(engine));
        const qsizetype antes = caixasGravadas();
        EstacaoSincrona estacao(Linhas::Serial, fornecedor);

        QString falha;
        const DadosCaixa caixa = estacao.ler(texto, &falha);
        QCOMPARE(falha, QString());
        QCOMPARE(caixa.vERRO.texto, erro);
        const QVariantMap producao = ultimaLinhaProducao();
        QCOMPARE(producao.value(QStringLiteral("string_plc")).toString(), texto);
        if (erro.isEmpty()) {
            QCOMPARE(caixasGravadas(), antes + 1);
            const QVariantMap caixaGravada
                = linha(QStringLiteral("SELECT * FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id"),
                    { { QStringLiteral("id"), qint64(caixa.gravacao.vIdLoteEntrada) } });
            QCOMPARE(caixaGravada.value(QStringLiteral("peso")).toDouble(), peso);
            QCOMPARE(producao.value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
            QCOMPARE(producao.value(QStringLiteral("id_lote_entrada")).toDouble(), caixa.gravacao.vIdLoteEntrada);
            return;
        }
        QCOMPARE(caixasGravadas(), antes);
        QCOMPARE(producao.value(QStringLiteral("mensagem_erro")).toString(), erro);
        QVERIFY(producao.value(QStringLiteral("id_lote_entrada")).isNull());
        QCOMPARE(producao.value(QStringLiteral("id_pre_etiqueta")).isNull(), preEtiquetaDoErro.isNull());
        if (!preEtiquetaDoErro.isNull())
            QCOMPARE(producao.value(QStringLiteral("id_pre_etiqueta")).toLongLong(), preEtiquetaDoErro.toLongLong());
        QCOMPARE(estacao.saida.recargas(), 1);
    }

    // Every column of the box and of its row, then the same pre-label again.
    void caixaGravadaComTodasAsColunas_data() { addEngineRows(); }
    void caixaGravadaComTodasAsColunas()
    {
        QFETCH(int, engine);
        m_plant.reset();
        QVERIFY(planta(engine));
        EstacaoSincrona estacao;
        const QString texto = leitura(123, 1100, 12, QStringLiteral("950"));
        const QDateTime antes = db::DataServidor().addSecs(-2);
        const DadosCaixa caixa = estacao.ler(texto);
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));

        const QDateTime hoje = QDate::currentDate().startOfDay();
        const QVariantMap c = linha(QStringLiteral("SELECT * FROM korva_pcp.lote_entrada WHERE id_lote_entrada < 500"));
        const auto data = [&](const char *coluna) { return db::Query::toDateTime(c.value(QLatin1String(coluna))); };
        const auto valor = [&](const char *coluna) { return c.value(QLatin1String(coluna)); };
        QCOMPARE(valor("id_lote_entrada").toLongLong(), 1);
        QCOMPARE(valor("numero_caixa").toString(), QStringLiteral("000001007"));
        QCOMPARE(data("data_producao"), hoje);
        QCOMPARE(valor("sequencial_produto").toLongLong(), 1);
        QCOMPARE(valor("peso").toDouble(), 0.95);
        QCOMPARE(valor("tipo_movimento").toInt(), 1);
        QCOMPARE(valor("especie_movimento").toString(), QStringLiteral("PRD"));
        QCOMPARE(data("data_validade"), hoje.addDays(30));
        QCOMPARE(valor("quantidade").toDouble(), 12.0);
        QCOMPARE(valor("tipo_embalagem").toInt(), 1);
        QCOMPARE(valor("tara_total").toDouble(), 0.0);
        QCOMPARE(valor("reprocessamento").toInt(), 0);
        QCOMPARE(valor("reimpressao").toInt(), 0);
        QCOMPARE(valor("codigo_almoxarifado").toInt(), 10);
        QCOMPARE(valor("tara_embalagem").toDouble(), 0.0);
        QCOMPARE(valor("tara_caixa").toDouble(), 0.0);
        QVERIFY(data("data_etiqueta") >= antes);
        QCOMPARE(valor("id_idioma").toInt(), 1);
        QCOMPARE(data("data_impressa"), hoje);
        QCOMPARE(valor("sexo").toString(), QStringLiteral("M"));
        QCOMPARE(valor("origem").toString(), QStringLiteral("P"));
        QCOMPARE(valor("nome_terminal").toString(), QStringLiteral("ESTACAO-TESTE"));
        QCOMPARE(valor("id_tabela_pcp").toLongLong(), Caixas::OrdemDoDia);
        QCOMPARE(valor("id_item_tabela_pcp").toLongLong(), Caixas::Item123);
        QCOMPARE(valor("id_parametro_lote").toLongLong(), 1);
        QCOMPARE(valor("id_linha_producao").toLongLong(), Linhas::Serial);
        QCOMPARE(valor("codigo_sif").toInt(), 1234);
        QVERIFY(valor("id_ordem_venda").isNull());
        QCOMPARE(
            data("data_abate"), db::Query::toDateTime(c.value(QStringLiteral("data_etiqueta"))).date().startOfDay());
        QVERIFY(valor("peso_padrao_real").isNull());
        QVERIFY(valor("id_processo").isNull());
        for (const char *zero : { "estorno", "segunda_via", "liberado", "utiliza_processo_producao", "peso_recipiente",
                 "qtde_vara", "tara_total_vara" })
            QVERIFY2(valor(zero).toDouble() == 0 && !valor(zero).isNull(), zero);
        QCOMPARE(valor("producao").toInt(), 1);
        QCOMPARE(valor("usuario_criacao").toString(), db::UsuarioAtual());

        const QVariantMap producao = ultimaLinhaProducao();
        QCOMPARE(producao.value(QStringLiteral("id_linha_producao")).toLongLong(), Linhas::Serial);
        QCOMPARE(producao.value(QStringLiteral("id_pre_etiqueta")).toLongLong(), 1100);
        QCOMPARE(producao.value(QStringLiteral("id_lote_entrada")).toLongLong(), 1);
        QCOMPARE(db::Query::toDateTime(producao.value(QStringLiteral("data_producao"))), hoje);
        QCOMPARE(producao.value(QStringLiteral("string_plc")).toString(), texto);
        QCOMPARE(producao.value(QStringLiteral("mensagem_erro")).toString(), QStringLiteral("Gerado Lote Entrada"));
        QCOMPARE(producao.value(QStringLiteral("id_tabela_pcp")).toLongLong(), Caixas::OrdemDoDia);

        const QStringList logs = estacao.saida.logs();
        QVERIFY(logs.contains(QStringLiteral("Gerando Numero Caixa")));
        QVERIFY(logs.contains(QStringLiteral("Gerado Numero Caixa:000001007")));
        QCOMPARE(logs.mid(logs.size() - 2),
            QStringList({ QStringLiteral("Inicio TGeraEtiquetaTesteira.CriarEtq(etq)"),
                QStringLiteral("Fim TGeraEtiquetaTesteira.CriarEtq(etq)") }));
        QVERIFY(estacao.impressora.impresso().contains("^FDCaixa 000001007 "));
        QCOMPARE(estacao.saida.recargas(), 1);
        QCOMPARE(estacao.roteiro->respostas(), QStringList());

        // The same pre-label again: refused as used, its row names the pre-label and the order, not the box.
        const DadosCaixa denovo = estacao.ler(texto);
        QCOMPARE(denovo.vERRO, Erros::ERROR_0005);
        const QVariantMap recusa = ultimaLinhaProducao();
        QCOMPARE(recusa.value(QStringLiteral("mensagem_erro")).toString(), Erros::ERROR_0005.texto);
        QCOMPARE(recusa.value(QStringLiteral("id_pre_etiqueta")).toLongLong(), 1100);
        QVERIFY(recusa.value(QStringLiteral("id_lote_entrada")).isNull());
        QCOMPARE(estacao.roteiro->respostas(), QStringList { QStringLiteral("recusa:") + Erros::ERROR_0005.texto });
        QCOMPARE(caixasGravadas(), 1);
    }

    // The demo plant reaches every order rule: the day's programme, the company's default order (a CCO product,
    // weighed hanging), the line's orders by priority, and the pre-label's order on line 3.
    void plantaDemonstracao_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<qint64>("linhaJanela");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<qint64>("ordem");
        QTest::addColumn<double>("peso");
        const QList<std::tuple<const char *, qint64, QString, qint64, double>> casos {
            { "day's programme", 5, leitura(1002, 50101, 12, QStringLiteral("12345")), 105, 11.895 },
            { "company default, CCO", 5, leitura(1006, 50102, 1, QStringLiteral("45000")), 106, 41.7 },
            { "priority", 5, leitura(1003, 50103, 12, QStringLiteral("12000")), 107, 12.0 },
            { "pre-label's order", 3, leitura(1002, 30101, 12, QStringLiteral("15000")), 103, 14.55 },
        };
        for (const auto &[nome, engine] : motores())
            for (const auto &[caso, linhaJanela, texto, ordem, peso] : casos)
                QTest::addRow("%s: %s", qPrintable(nome), caso) << engine << linhaJanela << texto << ordem << peso;
    }
    void plantaDemonstracao()
    {
        QFETCH(int, engine);
        QFETCH(qint64, linhaJanela);
        QFETCH(QString, texto);
        QFETCH(qint64, ordem);
        QFETCH(double, peso);
        if (!m_plant || int(m_plant->engine()) != engine || !m_demonstracao) {
            m_plant.reset();
            m_plant = createPlant(db::Engine(engine), true);
            QVERIFY(m_plant);
            m_plant->bindDataBase();
            m_demonstracao = true;
        }
        EstacaoSincrona estacao(linhaJanela);
        const DadosCaixa caixa = estacao.ler(texto);
        QVERIFY2(caixa.vERRO.vazio(), qPrintable(caixa.vERRO.texto));
        const QVariantMap gravada = linha(
            QStringLiteral("SELECT id_tabela_pcp, peso FROM korva_pcp.lote_entrada WHERE id_lote_entrada = :id"),
            { { QStringLiteral("id"), qint64(caixa.gravacao.vIdLoteEntrada) } });
        QCOMPARE(gravada.value(QStringLiteral("id_tabela_pcp")).toLongLong(), ordem);
        QCOMPARE(gravada.value(QStringLiteral("peso")).toDouble(), peso);
    }
};

QTEST_GUILESS_MAIN(TstVerificarCaixa)
#include "tst_verificarcaixa.moc"
