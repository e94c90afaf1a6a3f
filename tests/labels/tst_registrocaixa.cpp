// A label job that registers its boxes, on both engines: the lot-entry row and its nulls, the automatic-production
// row, reprocessing and its undoing, slaughter lots, second copies, shelf slots, each reason a box is cancelled
// for, and two stations taking shelf slots at once.

#include "Aliases.h"
#include "ConclusaoEtiqueta.h"
#include "EtiquetasTeste.h"
#include "PoolEtiquetas.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using namespace korva::labels;

namespace {

// Internal labels read from a window dataset that fails.
struct EtiquetasInternasComFalha : LinhasJanela
{
    QList<QSqlRecord> linhas() override { throw Error(QStringLiteral("Conjunto de etiquetas internas fechado")); }
};

struct EtiquetasInternas : LinhasJanela
{
    QList<int> ids;
    int reaberturas = 0;
    QList<QSqlRecord> linhas() override
    {
        QList<QSqlRecord> lista;
        for (int id : std::as_const(ids)) {
            QSqlRecord registro;
            registro.append(QSqlField(QStringLiteral("ID"), QMetaType(QMetaType::Int)));
            registro.setValue(0, id);
            lista.append(registro);
        }
        return lista;
    }
    void reabrir() override { ++reaberturas; }
};

const QString semImpressora = QStringLiteral("/dev/korva-impressora-ausente");

} // namespace

// Each test function runs once per engine row that initTestCase_data adds, and each run starts on
// a plant that init creates fresh and cleanup drops. Every check therefore counts rows from an
// empty database, which is why the first box registered in a test always gets id 1.
class TestRegistroCaixa : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    // Reads the first column of the first row of a query on the plant's connection.
    QVariant valor(const QString &sql) { return test::scalarOn(plant->db, sql); }
    // An invalid or null QVariant converts to 0 here, so a MAX or SELECT over no rows reads as 0
    // in the comparisons below.
    qint64 contar(const QString &sql) { return valor(sql).toLongLong(); }
    // Named placeholders in the SQL are bound from the name/value pairs, for example ":item" from
    // { "item", 12 }.
    void executarSql(const QString &sql, const QList<QPair<QString, QVariant>> &valores = {})
    {
        test::executar(plant->db, sql, valores);
    }

    // Baseline box: one label that registers a lot-entry row for product 7, with 12.5 kg net, 3
    // pieces, station EST-1 and SIF 123. Each test changes only the fields its case needs.
    static TEtiqueta caixa(const QString &numero = QStringLiteral("100"))
    {
        TEtiqueta etq;
        etq.geraLoteEntrada = true;
        etq.qtdEtiquetas = 1;
        etq.numeroCaixa = numero;
        etq.sequencialProduto = 7;
        etq.pesoLiquido = 12.5;
        etq.qtdPC = 3;
        etq.tara = 0.5;
        etq.tipoMovimento = 1;
        etq.especieMovimento = QStringLiteral("PRD");
        etq.idLinhaProducao = 4;
        etq.nomeTerminal = QStringLiteral("EST-1");
        etq.codigoSif = QStringLiteral("123");
        // The time of day is set on purpose: the lot-entry row keeps only the day, and
        // zerosGiveNulls checks that.
        etq.dataProducao = QDateTime(QDate(2026, 12, 14), QTime(15, 30, 12));
        etq.dataValidade = QDateTime(QDate(2027, 1, 14), QTime(8, 0));
        etq.dataImpressa = QDateTime(QDate(2026, 12, 15), QTime(9, 1));
        // Writing to /dev/null succeeds, so any test that turns printing on gets a printed label
        // unless it changes the port.
        etq.portaImpressora = QStringLiteral("/dev/null");
        return etq;
    }

    // Runs the job on this thread, whose connection is the plant's own.
    static ConclusaoEtiqueta::Resultado executar(const TEtiqueta &etq)
    {
        // The job writes its outcome into this shared conclusion, and Execute returns only after
        // it finishes on this thread. So resultado() can be read right away, with no waiting.
        auto conclusao = std::make_shared<ConclusaoEtiqueta>();
        TGeraEtiquetaTesteira job(etq, false, conclusao);
        job.Execute();
        return conclusao->resultado();
    }

    // Inserts a classic layout named "Caixa" whose only entry prints the fixed text
    // ^XA^FDcaixa^FS^XZ whatever the data query returns. Passing ativo 0 makes the inactive layout
    // that cancelReasons uses for its rendering error.
    void layoutClassico(double id, const QString &sql, int ativo = 1)
    {
        test::inserirLayoutClassico(
            plant->db, id, QStringLiteral("Caixa"), sql, { { 0, { { "C", "^XA^FDcaixa^FS^XZ" } } } }, ativo);
    }

    // The item ids are shelf number times ten plus level, for example 22 is shelf 2, level 2. The
    // expected slots in the data rows can therefore be read straight off the ids.
    void prateleiras()
    {
        executarSql(QStringLiteral("INSERT INTO korva_pcp.prateleira (numero_prateleira, corredor, sequencial_produto)"
                                   " VALUES (1, 1, 7), (2, 1, 7), (3, 0, NULL)"));
        executarSql(
            QStringLiteral("INSERT INTO korva_pcp.item_prateleira (id_item_prateleira, numero_prateleira, ordem)"
                           " VALUES (11, 1, 1), (12, 1, 2), (13, 1, 3), (21, 2, 1), (22, 2, 2), (23, 2, 3),"
                           " (31, 3, 1), (32, 3, 2)"));
    }

private slots:
    void initTestCase_data() { test::addEngineRows(); }

    void init()
    {
        // The engine column is global data, so QFETCH_GLOBAL reads it in init as well as in the
        // tests themselves.
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        // The plant is bound before each test. The tests that use a database name of their own
        // release db::DataBase themselves.
        plant->bindDataBase();
    }

    // Dropping the plant after each row keeps one row's data from leaking into the next.
    void cleanup() { plant.reset(); }

    // Zero weights and ids, a zero origin and a null origin must all be stored as NULL. The value
    // 5 must be stored as given.
    void zerosGiveNulls_data()
    {
        QTest::addColumn<double>("zero");
        QTest::addColumn<QVariant>("origem");
        QTest::addColumn<bool>("nulos");
        QTest::newRow("zeros") << 0.0 << QVariant(0) << true;
        QTest::newRow("null origin") << 0.0 << QVariant() << true;
        QTest::newRow("values") << 5.0 << QVariant(5) << false;
    }
    void zerosGiveNulls()
    {
        QFETCH(double, zero);
        QFETCH(QVariant, origem);
        QFETCH(bool, nulos);
        TEtiqueta etq = caixa();
        etq.pesoPadraoReal = zero;
        etq.idProcesso = zero;
        etq.idRecipienteIndustrial = zero;
        etq.idRastreioOrigem = origem;
        etq.idRecepcaoOrigem = origem;
        // The packaging type is passed as text and is checked below as the integer 2.
        etq.tipoEmbalagem = QStringLiteral("2");
        const auto resultado = executar(etq);
        QVERIFY2(resultado.falha.isEmpty(), qPrintable(resultado.falha));

        QSqlQuery q(plant->db);
        // Columns 0 to 4 are the five that become NULL for zero input; the rest are checked one by
        // one by index.
        QVERIFY(q.exec(QStringLiteral(
            "SELECT peso_padrao_real, id_processo, id_recipiente_industrial, id_rastreio_origem, id_recepcao_origem,"
            " id_lote_entrada, numero_caixa, producao, peso, quantidade, tipo_embalagem, codigo_sif, nome_terminal,"
            " data_producao, id_tabela_pcp, utiliza_processo_producao FROM korva_pcp.lote_entrada")));
        QVERIFY(q.next());
        // Loops only over the first five columns, the ones the data row switches between NULL and
        // value.
        for (int coluna = 0; coluna < 5; ++coluna)
            QCOMPARE(q.isNull(coluna), nulos);
        if (!nulos)
            QCOMPARE(q.value(0).toDouble(), 5.0);
        // On a fresh plant the first box drawn from the sequence is 1.
        QCOMPARE(q.value(5).toLongLong(), 1);
        QCOMPARE(q.value(6).toString(), QStringLiteral("100"));
        // Column 7, producao, is set to 1 for a box registered by this job.
        QCOMPARE(q.value(7).toInt(), 1);
        QCOMPARE(q.value(8).toDouble(), 12.5);
        QCOMPARE(q.value(9).toInt(), 3);
        QCOMPARE(q.value(10).toInt(), 2);
        // The SIF code "123" from caixa() is read back as an integer.
        QCOMPARE(q.value(11).toInt(), 123);
        QCOMPARE(q.value(12).toString(), QStringLiteral("EST-1"));
        // The day only.
        QCOMPARE(db::Query::toDateTime(q.value(13)), QDateTime(QDate(2026, 12, 14), QTime(0, 0)));
        // caixa() sets no PCP table id, and the column stays NULL.
        QVERIFY(q.isNull(14));
        QCOMPARE(q.value(15).toInt(), 0);
        QVERIFY(!q.next());
        // No automatic-production row unless asked for.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.producao_automatica")), 0);
    }

    // The PLC string is the pre-label reading, "%", the pieces as two digits, "%", then the net
    // weight in grams with "g". For example, 12.5 kg and 3 pieces give L0001234%03%12500g.
    void automaticProductionRow_data()
    {
        QTest::addColumn<double>("peso");
        QTest::addColumn<double>("pecas");
        QTest::addColumn<QString>("stringPlc");
        QTest::newRow("12.5 kg, 3 pieces") << 12.5 << 3.0 << "L0001234%03%12500g";
        // 0.3335 kg keeps its half gram as 333.5g instead of being rounded to whole grams.
        QTest::newRow("fraction of a gram") << 0.3335 << 12.0 << "L0001234%12%333.5g";
        QTest::newRow("a ton") << 1250.0 << 0.0 << "L0001234%00%1250000g";
        // 12.345 kg must come out as exactly 12345g, with no trailing digits from floating-point
        // rounding.
        QTest::newRow("no binary noise") << 12.345 << 1.0 << "L0001234%01%12345g";
    }
    void automaticProductionRow()
    {
        QFETCH(double, peso);
        QFETCH(double, pecas);
        QFETCH(QString, stringPlc);
        TEtiqueta etq = caixa();
        etq.geraProducaoAutomatica = true;
        etq.pesoLiquido = peso;
        etq.PreEtiquetasLeitura = QStringLiteral("L0001234");
        etq.PreEtiquetaQtdePecas = pecas;
        etq.PreEtiquetaID = 55;
        // The PCP table id is copied unchanged into the automatic-production row and checked at
        // column 5.
        etq.idTabelaPcp = 9;
        QVERIFY(executar(etq).falha.isEmpty());
        QSqlQuery q(plant->db);
        QVERIFY(q.exec(QStringLiteral("SELECT string_plc, mensagem_erro, origem_automatica, id_lote_entrada,"
                                      " id_pre_etiqueta, id_tabela_pcp, id_linha_producao, usuario_criacao,"
                                      " data_criacao FROM korva_pcp.producao_automatica")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), stringPlc);
        QCOMPARE(q.value(1).toString(), QStringLiteral("Gerado Lote Entrada (Saída de Produção)"));
        // Column 2 holds origem_automatica, expected to be 0 for a row written by this job.
        QCOMPARE(q.value(2).toInt(), 0);
        // The automatic-production row points at the only lot-entry row the job wrote.
        QCOMPARE(q.value(3).toLongLong(),
            valor(QStringLiteral("SELECT id_lote_entrada FROM korva_pcp.lote_entrada")).toLongLong());
        QCOMPARE(q.value(4).toInt(), 55);
        QCOMPARE(q.value(5).toInt(), 9);
        QCOMPARE(q.value(6).toInt(), 4);
        // The creating user and date are only checked for presence; their values are not compared.
        QVERIFY(!q.value(7).toString().isEmpty());
        QVERIFY(!q.isNull(8));
    }

    // Every statement of the registration runs on the job's own database, not the module's main one.
    void registersOnTheJobsDatabase()
    {
        // Releasing the main alias first means any statement that does not use the job's own name
        // has no database to run on. Adopting the plant's connection under Base_Etiquetas then
        // gives the job one.
        db::Aliases::release(db::DataBase);
        db::Aliases::adopt(QStringLiteral("Base_Etiquetas"), plant->db);
        // Lot 500 is the earlier lot that the reprocessing flags and takes out of stock.
        executarSql(
            QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES (500, 'OLD')"));
        // A single loose shelf with a single item 31, so the shelf step has exactly one slot to
        // take.
        executarSql(QStringLiteral("INSERT INTO korva_pcp.prateleira (numero_prateleira, corredor) VALUES (3, 0)"));
        executarSql(
            QStringLiteral("INSERT INTO korva_pcp.item_prateleira (id_item_prateleira, numero_prateleira, ordem)"
                           " VALUES (31, 3, 1)"));
        TEtiqueta etq = caixa();
        etq.dataBaseName = QStringLiteral("Base_Etiquetas");
        etq.geraProducaoAutomatica = true;
        // Reprocessing, automatic production, slaughter lots and shelf slots are all turned on, so
        // every registration statement has to find the job's database.
        etq.reprocessamento = 1;
        etq.idLoteAnteriorRep = 500;
        etq.atualizaLoteAbate = 1;
        etq.listaLoteAbate = { { 10, 4 } };
        etq.atualizaPrateleira = true;
        etq.tipoPrateleira = QStringLiteral("A");
        const auto resultado = executar(etq);
        // The alias is released before any check, so a check that fails and returns early does not
        // leave it registered for the next row.
        db::Aliases::release(QStringLiteral("Base_Etiquetas"));
        QVERIFY2(resultado.falha.isEmpty(), qPrintable(resultado.falha));
        // Item 31 is the only item, and it must now hold box 1, the one just registered.
        QCOMPARE(contar(QStringLiteral("SELECT id_lote_entrada FROM korva_pcp.item_prateleira")), 1);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.producao_automatica")), 1);
        // One account entry: the earlier lot's exit written by the reprocessing.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.conta_corrente_lote")), 1);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada_lote_abate")), 1);
    }

    // A job on a database name of its own runs every statement there: box numbering, the layout's header and data
    // query, the parameters looked up in the database. The module's main database is not there to fall back on.
    void printsOnTheJobsDatabase_data()
    {
        QTest::addColumn<bool>("modelo");
        QTest::newRow("template") << true;
        QTest::newRow("classic") << false;
    }
    void printsOnTheJobsDatabase()
    {
        QFETCH(bool, modelo);
        // Besides the box number, the WHERE clause binds the company, connected company and
        // machine parameters. It lets the row through when they are null or non-negative, so the
        // query fails only if looking them up fails.
        const QString sql
            = QStringLiteral("SELECT :NUMERO_CAIXA AS caixa FROM dual"
                             " WHERE COALESCE(:CODIGO_EMPRESA, 0) >= 0 AND COALESCE(:EMPRESA_CONECTADA, 0) >= 0"
                             "   AND COALESCE(:MAQUINA, 'x') IS NOT NULL");
        if (modelo)
            test::inserirLayoutModelo(plant->db, 41, sql, QStringLiteral("^XA^FD<<CAIXA>>^FS^XZ"));
        else
            layoutClassico(41, sql);
        QTemporaryDir pasta;
        // An empty box number makes the job take one from the database's numbering, which the
        // template output checks for as digits.
        TEtiqueta etq = caixa(QString());
        // The box already exists as id 1, so nothing is registered and only printing runs.
        etq.geraLoteEntrada = false;
        etq.imprimeTesteira = true;
        etq.idLayoutImpressao = 41;
        etq.idLoteEntrada = 1;
        // Two labels are printed, yet the checks below expect the file to hold exactly one label's
        // text.
        etq.qtdEtiquetas = 2;
        // A file in a temporary folder serves as the printer, so the printed bytes can be read
        // back after the job.
        etq.portaImpressora = pasta.filePath(QStringLiteral("impressora.prn"));
        etq.dataBaseName = QStringLiteral("Base_Etiquetas");
        db::Aliases::release(db::DataBase);
        db::Aliases::adopt(QStringLiteral("Base_Etiquetas"), plant->db);
        // Records the messages the job shows; the test expects none, since nothing should fail.
        test::MensagensGravadas mensagens;
        const auto resultado = executar(etq);
        db::Aliases::release(QStringLiteral("Base_Etiquetas"));
        QVERIFY2(resultado.falha.isEmpty(), qPrintable(resultado.falha));
        QCOMPARE(mensagens.textos(), QStringList());
        QVERIFY(resultado.etiquetaImpressa);
        QFile impresso(etq.portaImpressora);
        QVERIFY(impresso.open(QIODevice::ReadOnly));
        const QByteArray texto = impresso.readAll();
        // The last label's number came from the job's database.
        static const QRegularExpression numerada(QStringLiteral("^\\^XA\\^FD[0-9]+\\^FS\\^XZ\r\n$"));
        if (modelo)
            QVERIFY2(numerada.match(QString::fromLatin1(texto)).hasMatch(), texto.constData());
        else
            QCOMPARE(texto, QByteArray("^XA^FDcaixa^FS^XZ\r\n"));
    }

    // Internal labels 1 and 3 are linked to box 1 and label 2 stays unlinked. The dataset is
    // reopened once after the link is made.
    void internalLabelsLinked()
    {
        executarSql(
            QStringLiteral("INSERT INTO korva_pcp.etiqueta_interna (id_etiqueta_interna) VALUES (1), (2), (3)"));
        auto internas = std::make_shared<EtiquetasInternas>();
        internas->ids = { 1, 3 };
        TEtiqueta etq = caixa();
        etq.Q_EtiquetaInterna = internas;
        QVERIFY(executar(etq).falha.isEmpty());
        QCOMPARE(
            contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.etiqueta_interna WHERE id_lote_entrada = 1")), 2);
        QCOMPARE(
            contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.etiqueta_interna WHERE id_lote_entrada IS NULL")), 1);
        QCOMPARE(internas->reaberturas, 1);
    }

    // The earlier lot leaves stock with the box, and comes back exactly once when the box is cancelled twice over
    // (its shelf, then its print); an older entry of its account made today stays.
    void reprocessingUndoneOnce_data()
    {
        QTest::addColumn<bool>("falhar");
        QTest::newRow("printed") << false;
        QTest::newRow("shelf and print fail") << true;
    }
    void reprocessingUndoneOnce()
    {
        // When true, the shelf step fails (its table is dropped) and so does the print (no
        // printer), so the box is cancelled twice.
        QFETCH(bool, falhar);
        // Material 70 in warehouse 3 is tied to product 7, which is where the exit entry's
        // warehouse code 3 comes from.
        executarSql(QStringLiteral("INSERT INTO korva_mat.material (id_material, codigo_almoxarifado) VALUES (70, 3)"));
        executarSql(QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, id_material)"
                                   " VALUES (7, 'P7', 70)"));
        // The earlier lot's day, weight, movement type and species are what the exit entry is
        // expected to copy.
        executarSql(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa,"
                                   " sequencial_produto, data_producao, peso, tipo_movimento, especie_movimento)"
                                   " VALUES (500, 'OLD', 7, :data, 9.25, 2, 'REP')"),
            { { QStringLiteral("data"), QDateTime(QDate(2026, 12, 1), QTime(0, 0)) } });
        // An entry with id 0 that already exists for lot 500. Every branch checks that it
        // survives.
        executarSql(QStringLiteral("INSERT INTO korva_pcp.conta_corrente_lote (id_conta_corrente_lote, id_lote_entrada,"
                                   " entrada_saida, data_criacao) VALUES (0, 500, 'E', sysdate())"));
        layoutClassico(40, QStringLiteral("SELECT 1 AS x FROM dual"));
        if (falhar)
            executarSql(QStringLiteral("DROP TABLE korva_pcp.prateleira"));
        test::MensagensGravadas mensagens;
        TEtiqueta etq = caixa();
        etq.reprocessamento = 1;
        etq.idLoteAnteriorRep = 500;
        etq.atualizaPrateleira = true;
        etq.tipoPrateleira = QStringLiteral("A");
        etq.imprimeTesteira = true;
        etq.idLayoutImpressao = 40;
        etq.portaImpressora = falhar ? semImpressora : QStringLiteral("/dev/null");
        const auto resultado = executar(etq);
        QCOMPARE(resultado.etiquetaImpressa, !falhar);

        // Packs the two flags of lot 500 into one number: 11 means reprocessed and cancelled are
        // both set, 0 means both were cleared when the box was undone.
        QCOMPARE(contar(QStringLiteral("SELECT reprocessamento + 10 * cancelado FROM korva_pcp.lote_entrada"
                                       " WHERE id_lote_entrada = 500")),
            falhar ? 0 : 11);
        // On success the account holds the old entry plus the exit, which makes 2. When undone
        // only the old entry remains, which makes 1.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.conta_corrente_lote")), falhar ? 1 : 2);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.conta_corrente_lote"
                                       " WHERE id_conta_corrente_lote = 0")),
            1);
        // Although the box is cancelled twice, there is a single not-printed row.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada_nao_impressa")), falhar ? 1 : 0);
        if (falhar) {
            // The recorded reason is the shelf's 01-, the first failure, not the print's.
            QVERIFY(valor(QStringLiteral("SELECT motivo FROM korva_pcp.lote_entrada_nao_impressa"))
                        .toString()
                        .startsWith(QStringLiteral("01-")));
            // Only lot 500 remains; the new box was removed.
            QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada")), 1);
            return;
        }
        QSqlQuery q(plant->db);
        // Only the exit entry has a non-zero id.
        QVERIFY(q.exec(QStringLiteral("SELECT id_lote_entrada, sequencial_produto, codigo_almoxarifado, numero_caixa,"
                                      " data_movimento, peso, id_lote_origem, tipo_movimento, especie_movimento,"
                                      " entrada_saida, estorno, id_nota_fiscal FROM korva_pcp.conta_corrente_lote"
                                      " WHERE id_conta_corrente_lote <> 0")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 500);
        QCOMPARE(q.value(1).toInt(), 7);
        QCOMPARE(q.value(2).toInt(), 3);
        QCOMPARE(q.value(3).toString(), QStringLiteral("OLD"));
        QCOMPARE(db::Query::toDateTime(q.value(4)), QDateTime(QDate(2026, 12, 1), QTime(0, 0)));
        QCOMPARE(q.value(5).toDouble(), 9.25);
        QCOMPARE(q.value(6).toInt(), 500);
        QCOMPARE(q.value(7).toInt(), 2);
        QCOMPARE(q.value(8).toString(), QStringLiteral("REP"));
        // The exit is an 'S' movement, not a reversal, and has no invoice.
        QCOMPARE(q.value(9).toString(), QStringLiteral("S"));
        QCOMPARE(q.value(10).toInt(), 0);
        QVERIFY(q.isNull(11));
    }

    // The last statement of a reprocessed box's registration fails (its production row's id is taken): the box,
    // the earlier lot's flags and account entry and the internal labels' link all go with it; only the reason stays.
    void failedRegistrationLeavesNothing()
    {
        executarSql(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa,"
                                   " sequencial_produto, peso, tipo_movimento, especie_movimento)"
                                   " VALUES (500, 'OLD', 7, 9.25, 2, 'REP')"));
        executarSql(QStringLiteral("INSERT INTO korva_pcp.etiqueta_interna (id_etiqueta_interna) VALUES (1), (2)"));
        // Reading nextval here uses up one value, so the job's next draw is one higher. For
        // example, if it returns 1, row 2 is inserted, and the job's automatic-production insert
        // of 2 collides with it.
        const qint64 tomado
            = contar(QStringLiteral("SELECT nextval('korva_pcp.sq_producao_automatica') FROM dual")) + 1;
        executarSql(QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica) VALUES (:id)"),
            { { QStringLiteral("id"), tomado } });
        auto internas = std::make_shared<EtiquetasInternas>();
        internas->ids = { 1, 2 };
        test::MensagensGravadas mensagens;
        TEtiqueta etq = caixa();
        etq.reprocessamento = 1;
        etq.idLoteAnteriorRep = 500;
        etq.Q_EtiquetaInterna = internas;
        // Automatic production is turned on so that its insert, the last registration statement,
        // is the one that collides.
        etq.geraProducaoAutomatica = true;
        etq.imprimeTesteira = true;
        etq.idLayoutImpressao = 40;
        layoutClassico(40, QStringLiteral("SELECT 1 AS x FROM dual"));

        const auto resultado = executar(etq);
        // A failed registration ends the job with this text, and nothing is printed.
        QCOMPARE(resultado.falha, QStringLiteral("Operação cancelada."));
        QVERIFY(!resultado.etiquetaImpressa);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada")), 1);
        QCOMPARE(contar(QStringLiteral("SELECT reprocessamento + 10 * cancelado FROM korva_pcp.lote_entrada"
                                       " WHERE id_lote_entrada = 500")),
            0);
        // Neither the exit entry nor any other account entry is left behind.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.conta_corrente_lote")), 0);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.etiqueta_interna"
                                       " WHERE id_lote_entrada IS NOT NULL")),
            0);
        // Only the row inserted above to take the id remains.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.producao_automatica")), 1);
        // The dataset is not reopened when the registration is rolled back.
        QCOMPARE(internas->reaberturas, 0);
        // The reason row keeps box number 100 and id 1 even though the box itself is gone.
        QVERIFY(valor(QStringLiteral("SELECT motivo FROM korva_pcp.lote_entrada_nao_impressa"
                                     " WHERE numero_caixa = '100' AND id_lote_entrada = 1"))
                    .toString()
                    .startsWith(QStringLiteral("05-")));
        // The failed box's id is not given again.
        QCOMPARE(contar(QStringLiteral("SELECT nextval('korva_pcp.sq_lote_entrada') FROM dual")), 2);
        // Exactly one message is shown for the failure.
        QCOMPARE(mensagens.tomar().size(), 1);
    }

    // Three labels give three boxes, but the slaughter lots are attached to the first box only.
    // The two entries for lot 10 are summed, 4 + 1 = 5.
    void slaughterLotsOnFirstLabelOnly()
    {
        TEtiqueta etq = caixa(QStringLiteral("ISENTO"));
        etq.qtdEtiquetas = 3;
        etq.atualizaLoteAbate = 1;
        // Lot 10 appears twice on purpose, so the second entry adds to the row the first one
        // created.
        etq.listaLoteAbate = { { 10, 4 }, { 11, 6 }, { 10, 1 } };
        QVERIFY(executar(etq).falha.isEmpty());
        QCOMPARE(
            contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada WHERE numero_caixa = 'ISENTO'")), 3);
        QSqlQuery q(plant->db);
        QVERIFY(q.exec(QStringLiteral("SELECT id_lote_entrada, id_lote_abate, quantidade_peca"
                                      " FROM korva_pcp.lote_entrada_lote_abate ORDER BY id_lote_abate")));
        QList<QList<int>> linhas;
        while (q.next())
            linhas.append({ q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt() });
        // Box 1 holds lot 10 with 5 pieces and lot 11 with 6. Boxes 2 and 3 hold none.
        QCOMPARE(linhas, (QList<QList<int>> { { 1, 10, 5 }, { 1, 11, 6 } }));
        // One sequence value per entry, also for the entry that added to an existing row.
        QCOMPARE(contar(QStringLiteral("SELECT nextval('korva_pcp.sq_lote_entrada_lote_abate') FROM dual")), 4);
    }

    // When the print succeeds the box is marked as a second copy; when it fails the mark is taken
    // back. The second-copy log row stays in both cases.
    void secondCopyRevertKeepsLog_data()
    {
        QTest::addColumn<QString>("porta");
        QTest::addColumn<int>("segundaVia");
        QTest::newRow("printed") << "/dev/null" << 1;
        QTest::newRow("print fails") << semImpressora << 0;
    }
    // The copy is of box 1: the other boxes of its number are not touched.
    void secondCopyRevertKeepsLog()
    {
        QFETCH(QString, porta);
        QFETCH(int, segundaVia);
        // Boxes 1 and 2 share the number ISENTO and box 3 has another, so a change keyed on the
        // number instead of the id would show in the sums.
        executarSql(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES"
                                   " (1, 'ISENTO'), (2, 'ISENTO'), (3, '556')"));
        test::inserirLayoutModelo(plant->db, 41, QStringLiteral("SELECT :NUMERO_CAIXA AS caixa FROM dual"),
            QStringLiteral("^XA^FD<<CAIXA>>^FS^XZ"));
        test::MensagensGravadas mensagens;
        TEtiqueta etq = caixa(QStringLiteral("ISENTO"));
        etq.geraLoteEntrada = false;
        etq.seta2ViaImpressa = true;
        etq.imprimeTesteira = true;
        etq.idLoteEntrada = 1;
        etq.idMotivoSegundaVia = 2;
        etq.idLayoutImpressao = 41;
        etq.portaImpressora = porta;
        // The result is not checked, because the print-failure row is expected to fail.
        executar(etq);
        // The sum over all boxes must equal box 1's alone, so no other box was marked.
        QCOMPARE(contar(QStringLiteral("SELECT SUM(segunda_via) FROM korva_pcp.lote_entrada")), segundaVia);
        QCOMPARE(
            contar(QStringLiteral("SELECT SUM(segunda_via) FROM korva_pcp.lote_entrada WHERE id_lote_entrada = 1")),
            segundaVia);
        QSqlQuery q(plant->db);
        // The log row is written with the reason, station, date and user even when the print fails
        // and the mark is reverted.
        QVERIFY(q.exec(QStringLiteral("SELECT id_lote_entrada, id_motivo_segunda_via, estacao, data_segunda_via,"
                                      " usuario FROM korva_pcp.segunda_via")));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        QCOMPARE(q.value(1).toInt(), 2);
        QCOMPARE(q.value(2).toString(), QStringLiteral("EST-1"));
        QVERIFY(!q.isNull(3));
        QVERIFY(!q.isNull(4));
        QVERIFY(!q.next());
        // Still the three boxes inserted above: a second copy registers no new box.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada")), 3);
    }

    // Shelves 1 and 2 (aisle 1) hold product 7 in levels 1-3; shelf 3 (aisle 0) is loose with levels 1-2.
    void shelfSlot_data()
    {
        // A type of P takes the lowest free level on the first shelf of the product. A takes a
        // slot on the loose shelf. Any other type takes none, which reads as 0.
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QList<int>>("ocupados");
        QTest::addColumn<int>("item");
        QTest::newRow("product, empty shelves") << "P" << QList<int> {} << 11;
        QTest::newRow("product, next level") << "P" << QList<int> { 11 } << 12;
        // With levels 1 and 3 taken, the free level 2 between them is chosen.
        QTest::newRow("product, full: lowest free") << "P" << QList<int> { 11, 13 } << 12;
        QTest::newRow("product, full: next shelf") << "P" << QList<int> { 11, 12, 13 } << 21;
        QTest::newRow("loose") << "A" << QList<int> { 31 } << 32;
        // When no slot is free, the box is still kept and nothing is cancelled.
        QTest::newRow("loose, none free") << "A" << QList<int> { 31, 32 } << 0;
        QTest::newRow("other kind") << "X" << QList<int> {} << 0;
    }
    void shelfSlot()
    {
        QFETCH(QString, tipo);
        QFETCH(QList<int>, ocupados);
        QFETCH(int, item);
        prateleiras();
        // The occupied slots are held by a box with id 900, which the query below leaves out.
        for (int ocupado : ocupados)
            executarSql(QStringLiteral("UPDATE korva_pcp.item_prateleira SET id_lote_entrada = 900"
                                       " WHERE id_item_prateleira = :item"),
                { { QStringLiteral("item"), ocupado } });
        // Boxes of the same number already exist: the slot takes the registered box by its id.
        executarSql(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES"
                                   " (800, 'ISENTO'), (801, 'ISENTO')"));
        // Box number ISENTO is shared with boxes 800 and 801, so the slot must receive the new
        // box's id, 1.
        TEtiqueta etq = caixa(QStringLiteral("ISENTO"));
        etq.atualizaPrateleira = true;
        etq.tipoPrateleira = tipo;
        const auto resultado = executar(etq);
        QVERIFY2(resultado.falha.isEmpty(), qPrintable(resultado.falha));
        // Returns NULL, read as 0, when no slot was taken.
        const QVariant tomado = valor(QStringLiteral("SELECT MAX(id_item_prateleira) FROM korva_pcp.item_prateleira"
                                                     " WHERE id_lote_entrada IS NOT NULL AND id_lote_entrada <> 900"));
        QCOMPARE(tomado.toInt(), item);
        // The taken slot must hold box 1.
        if (item)
            QCOMPARE(contar(QStringLiteral("SELECT id_lote_entrada FROM korva_pcp.item_prateleira"
                                           " WHERE id_item_prateleira = ")
                         + QString::number(item)),
                1);
        // Nothing was cancelled: the box stays, and a shelf with no slot still finished its work.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada")), 3);
        // The not-printed table must stay empty, so the box was never cancelled.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada_nao_impressa")), 0);
    }

    // Relabels and second copies register nothing: only a label whose own box row exists takes a slot, and a box
    // takes one slot however many labels it gets.
    void shelfSlotOncePerOwnBox_data()
    {
        // The id of the box being relabelled, the item that already holds box 801 (0 for none),
        // and the expected slots as box:item.
        QTest::addColumn<QVariant>("idCaixa");
        QTest::addColumn<int>("jaNoItem");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("relabel, three labels") << QVariant(801) << 0 << "801:11";
        // A box that is already on item 12 keeps that slot and does not take item 11 as well.
        QTest::newRow("second copy of a shelved box") << QVariant(801) << 12 << "801:12";
        QTest::newRow("ISENTO without an id") << QVariant() << 0 << "";
        QTest::newRow("id of no box") << QVariant(999) << 0 << "";
    }
    void shelfSlotOncePerOwnBox()
    {
        QFETCH(QVariant, idCaixa);
        QFETCH(int, jaNoItem);
        QFETCH(QString, esperado);
        prateleiras();
        executarSql(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa) VALUES"
                                   " (800, 'ISENTO'), (801, 'ISENTO')"));
        if (jaNoItem)
            executarSql(QStringLiteral("UPDATE korva_pcp.item_prateleira SET id_lote_entrada = 801"
                                       " WHERE id_item_prateleira = :item"),
                { { QStringLiteral("item"), jaNoItem } });
        TEtiqueta etq = caixa(QStringLiteral("ISENTO"));
        etq.geraLoteEntrada = false;
        etq.qtdEtiquetas = 3;
        etq.idLoteEntrada = idCaixa;
        // Marked as a second copy only when the box is already shelved.
        etq.seta2ViaImpressa = jaNoItem != 0;
        etq.atualizaPrateleira = true;
        etq.tipoPrateleira = QStringLiteral("P");
        const auto resultado = executar(etq);
        QVERIFY2(resultado.falha.isEmpty(), qPrintable(resultado.falha));
        QSqlQuery q(plant->db);
        QVERIFY(q.exec(QStringLiteral("SELECT id_lote_entrada, id_item_prateleira FROM korva_pcp.item_prateleira"
                                      " WHERE id_lote_entrada IS NOT NULL ORDER BY id_item_prateleira")));
        QStringList tomados;
        // Lists each occupied slot as box:item in item order; an empty list joins to an empty
        // string.
        while (q.next())
            tomados << q.value(0).toString() + ':' + q.value(1).toString();
        QCOMPARE(tomados.join(QLatin1Char(',')), esperado);
        // Only boxes 800 and 801: labels that only reprint an existing box register none.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada")), 2);
    }

    // Each row gives the start of the reason recorded for one cause: 01 shelf, 02 no layout data,
    // 03 rendering, 04 print, 05 registration, 06 slaughter lots.
    void cancelReasons_data()
    {
        QTest::addColumn<QString>("motivo");
        QTest::newRow("shelf") << "01-";
        QTest::newRow("no data") << "02-Etiqueta não impressa, faça a pesagem novamente.Layout (40)";
        QTest::newRow("rendering") << "03-Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r40 - Caixa!";
        QTest::newRow("print") << "04-Falha na impressão";
        QTest::newRow("registration") << "05-Conjunto de etiquetas internas fechado";
        QTest::newRow("slaughter lots") << "06-";
    }
    void cancelReasons()
    {
        QFETCH(QString, motivo);
        const QString codigo = motivo.left(3);
        test::MensagensGravadas mensagens;
        TEtiqueta etq = caixa();
        // Printing is turned on only for the causes that happen while printing.
        etq.imprimeTesteira
            = codigo == QLatin1String("02-") || codigo == QLatin1String("03-") || codigo == QLatin1String("04-");
        etq.idLayoutImpressao = 40;
        // 02- gets a data query that returns no rows, and 03- gets an inactive layout.
        layoutClassico(40,
            codigo == QLatin1String("02-") ? QStringLiteral("SELECT 1 AS x FROM dual WHERE 1 = 0")
                                           : QStringLiteral("SELECT 1 AS x FROM dual"),
            codigo == QLatin1String("03-") ? 0 : 1);
        if (codigo == QLatin1String("01-")) {
            etq.atualizaPrateleira = true;
            etq.tipoPrateleira = QStringLiteral("A");
            // With the shelf table gone, the shelf step fails after the box is registered.
            executarSql(QStringLiteral("DROP TABLE korva_pcp.prateleira"));
        }
        if (codigo == QLatin1String("04-"))
            etq.portaImpressora = semImpressora;
        if (codigo == QLatin1String("05-"))
            etq.Q_EtiquetaInterna = std::make_shared<EtiquetasInternasComFalha>();
        if (codigo == QLatin1String("06-")) {
            etq.atualizaLoteAbate = 1;
            // The second slaughter lot has a null id, so its statement fails after the first lot's
            // has run.
            etq.listaLoteAbate = { { 10, 4 }, { QVariant(), 2 } };
        }

        const auto resultado = executar(etq);
        QVERIFY(!resultado.etiquetaImpressa);
        // Only registration and slaughter-lot failures abort the job with a failure text. Shelf
        // and print causes cancel the box but leave the failure text empty.
        const bool abortado = codigo == QLatin1String("05-") || codigo == QLatin1String("06-");
        QCOMPARE(resultado.falha, abortado ? QStringLiteral("Operação cancelada.") : QString());
        // In every case the box is gone afterwards.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada")), 0);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada_nao_impressa"
                                       " WHERE id_lote_entrada = 1 AND numero_caixa = '100'")),
            1);
        // The table is expected to hold a single row here, so the reason read without a filter is
        // that box's.
        QVERIFY(valor(QStringLiteral("SELECT motivo FROM korva_pcp.lote_entrada_nao_impressa"))
                    .toString()
                    .startsWith(motivo));
        // The server's flag is down again once the box is gone (a box never kept raised it at all).
        QVERIFY(valor(QStringLiteral("SELECT pkg_lote_entrada_get('v_cancelando_impressao') FROM dual")).toString()
            != QLatin1String("1"));
        // Slaughter-lot counts go all or none: the first lot's is not left behind the failed second.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada_lote_abate")), 0);
        if (abortado) {
            // One message: a fixed 39-character header ending in a carriage return, then the
            // reason without its code, in font size 12 and with the error sound.
            const auto relatadas = mensagens.tomar();
            QCOMPARE(relatadas.size(), 1);
            QCOMPARE(relatadas.first().texto.left(39), QStringLiteral("Problemas ao gerar Etiqueta Testeira! \r"));
            QVERIFY(relatadas.first().texto.endsWith(motivo.mid(3)));
            QCOMPARE(relatadas.first().tamanhoFonte, 12);
            QVERIFY(relatadas.first().somErro);
        }
    }

    // The expected string lists imprimiu,segunda_via for rows 1 to 4. Only the two matching rows
    // change; a second copy also sets segunda_via, but only on rows already printed.
    void carcassRegistry_data()
    {
        QTest::addColumn<bool>("segundaVia");
        QTest::addColumn<int>("imprimiuAntes");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("first print") << false << 0 << "1,0;1,0;0,0;0,0";
        QTest::newRow("second copy of printed") << true << 1 << "1,1;1,1;0,0;0,0";
        QTest::newRow("second copy never printed") << true << 0 << "1,0;1,0;0,0;0,0";
    }
    void carcassRegistry()
    {
        QFETCH(bool, segundaVia);
        QFETCH(int, imprimiuAntes);
        QFETCH(QString, esperado);
        // Rows 1-2 match (badge prefix, day, company); 3 is of another company, 4 of another day.
        executarSql(
            QStringLiteral("INSERT INTO korva_pec.registro_abate (id_registro_abate, codigo_empresa, data_abate,"
                           " cracha, imprimiu, segunda_via) VALUES"
                           " (1, 1, :dia, 'AB12-1', :imprimiu, 0), (2, 1, :dia, 'AB12-2', :imprimiu, 0),"
                           " (3, 2, :dia, 'AB12-3', 0, 0), (4, 1, :outro, 'AB12-4', 0, 0)"),
            { { QStringLiteral("dia"), QDateTime(QDate(2026, 12, 10), QTime(0, 0)) },
                { QStringLiteral("outro"), QDateTime(QDate(2026, 12, 11), QTime(0, 0)) },
                { QStringLiteral("imprimiu"), imprimiuAntes } });
        layoutClassico(40, QStringLiteral("SELECT 1 AS x FROM dual"));
        TEtiqueta etq = caixa();
        etq.geraLoteEntrada = false;
        etq.imprimeTesteira = true;
        etq.idLayoutImpressao = 40;
        etq.setaImpressaoClassificacaoFinalRastreabilidade = true;
        etq.seta2ViaImpressa = segundaVia;
        // The badge differs from AB12-1 and AB12-2 after the dash, yet those rows are expected to
        // match.
        etq.cracha = QStringLiteral("AB12-9");
        // The slaughter time is 14:00, while the rows hold midnight of the same day, so the match
        // is by day.
        etq.dataAbate = QDateTime(QDate(2026, 12, 10), QTime(14, 0));
        etq.codigoEmpresa = 1;
        // The registry update is checked only after a print that succeeded.
        QVERIFY(executar(etq).etiquetaImpressa);
        QSqlQuery q(plant->db);
        QVERIFY(q.exec(QStringLiteral("SELECT imprimiu, segunda_via, usuario_segunda_via FROM korva_pec.registro_abate"
                                      " ORDER BY id_registro_abate")));
        QStringList linhas;
        while (q.next()) {
            linhas << QStringLiteral("%1,%2").arg(q.value(0).toInt()).arg(q.value(1).toInt());
            // A second-copy user is filled in exactly on the rows whose segunda_via is set.
            QCOMPARE(q.isNull(2), q.value(1).toInt() == 0);
        }
        QCOMPARE(linhas.join(QLatin1Char(';')), esperado);
    }

    // Two stations (two connections of the plant server) place their boxes on the same loose shelves at once: every
    // box gets a slot of its own.
    void twoStationsTakeShelfSlots()
    {
        QFETCH_GLOBAL(int, engine);
        if (db::Engine(engine) != db::Engine::Postgres)
            QSKIP("stations share slots on a plant server");
        // 40 boxes for exactly 40 slots, so any slot taken twice leaves some box without one.
        constexpr int caixas = 40;
        executarSql(
            QStringLiteral("INSERT INTO korva_pcp.prateleira (numero_prateleira, corredor) VALUES (1, 1), (2, 1)"));
        // Item i goes to shelf i % 2 + 1 at level i / 2 + 1, so i = 0, 1, 2 give shelf 1 level 1,
        // shelf 2 level 1, shelf 1 level 2. Each shelf gets 20 levels and the ids run from 1 to
        // 40.
        for (int i = 0; i < caixas; ++i)
            executarSql(QStringLiteral("INSERT INTO korva_pcp.item_prateleira (id_item_prateleira, numero_prateleira,"
                                       " ordem) VALUES (:id, :prateleira, :ordem)"),
                { { QStringLiteral("id"), i + 1 }, { QStringLiteral("prateleira"), i % 2 + 1 },
                    { QStringLiteral("ordem"), i / 2 + 1 } });
        // Jobs handed to the pool run concurrently. Each job's outcome is read from the conclusion
        // that CriarEtq returns.
        PoolEtiquetas pool(2);
        QList<std::shared_ptr<ConclusaoEtiqueta>> jobs;
        for (int i = 0; i < caixas; ++i) {
            TEtiqueta etq = caixa(QStringLiteral("ISENTO"));
            etq.atualizaPrateleira = true;
            etq.tipoPrateleira = QStringLiteral("A");
            // Nothing to print: the jobs need not wait for each other's print lock.
            etq.usaSpoolImpressora = true;
            jobs.append(TGeraEtiquetaTesteira::CriarEtq(etq, false, pool));
        }
        for (const auto &job : std::as_const(jobs)) {
            // Waits up to 60 seconds for each job before reading its result.
            QVERIFY(job->aguardar(60000));
            QVERIFY2(job->resultado().falha.isEmpty(), qPrintable(job->resultado().falha));
        }
        // The pool is shut down only after every job has finished.
        pool.encerrar(10000);
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada")), caixas);
        // Forty distinct boxes across forty slots means no two jobs took the same slot.
        QCOMPARE(
            contar(QStringLiteral("SELECT COUNT(DISTINCT id_lote_entrada) FROM korva_pcp.item_prateleira")), caixas);
        // No box was cancelled, so no station failed to find a free slot.
        QCOMPARE(contar(QStringLiteral("SELECT COUNT(*) FROM korva_pcp.lote_entrada_nao_impressa")), 0);
    }
};

int main(int argc, char *argv[])
{
    // QTest::qExec needs a core application to exist before it runs the test slots.
    QCoreApplication app(argc, argv);
    TestRegistroCaixa teste;
    // Runs every test slot, once per engine row, with the command-line options passed on to QTest.
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_registrocaixa.moc"
