// The label job's validation on both engines: each group of rules as a table of cases with the message and font
// the operator gets, the piece balance statement, the generic order's item closing, the reception and return
// balances, the database errors of each rule, and a validated job on the label pool.

#include "ConclusaoEtiqueta.h"
#include "ConsultarRastreioOrigem.h"
#include "Error.h"
#include "EtiquetasTeste.h"
#include "MensagemEtiqueta.h"
#include "PoolEtiquetas.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "TestPlant.h"
#include "ValidarDadosEtiqueta.h"
#include "ValidarEtiqueta.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTest>

#include <functional>

using namespace korva;
using namespace korva::labels;

namespace {

// Character 13, the line separator inside every multi-line message checked here.
const QChar CR(13);

// Today plus dias, in the dd/MM/yyyy form that the messages print; for example, dia(-1) is the
// date of yesterday's expiry.
QString dia(int dias)
{
    return QDate::currentDate().addDays(dias).toString(QStringLiteral("dd/MM/yyyy"));
}

using Valores = QList<QPair<QString, QVariant>>;

// Runs the statement on the database of the alias layer, binding the values by name.
void executar(const QString &sql, const Valores &valores = {})
{
    test::executar(db::Aliases::database(), sql, valores);
}

// First column of the first row that the query returns.
QVariant valor(const QString &sql)
{
    return db::scalar(sql);
}

// A box of product 123 for item 1001 of order 100 (lot 7, language 1, line 10) that passes every rule.
TEtiqueta caixaValida()
{
    // Each value matches a row that init inserts: order 100, item 1001, lot 7, product 123 as
    // sequence 1, and language 1. The optional checks stay off, so each case switches on only the
    // rule it tests.
    TEtiqueta etq;
    etq.validaTesteira = true;
    etq.qtdEtiquetas = 1;
    etq.origemProcessoLinha = QStringLiteral("D");
    etq.operacaoProcessoTela = QStringLiteral("PR");
    etq.codigoProduto = QStringLiteral("123");
    etq.sequencialProduto = 1;
    etq.unidadeMedidaProduto = QStringLiteral("KG");
    etq.idTabelaPcp = 100.0;
    etq.idItemTabelaPcp = 1001.0;
    etq.numeroLote = 7;
    // Ten pieces, more than the 3.25 balance that saldoDePecas builds, which makes its first case
    // fail with "(10)".
    etq.qtdPC = 10;
    etq.tara = 0.5;
    // 20 kg sits exactly at the top of the passing range case. It also adds to the generic order's
    // weight: 100 × 0.5 + 20 = 70 kg.
    etq.pesoLiquido = 20;
    etq.idIdioma = 1.0;
    etq.idLinhaProducao = 10;
    etq.dataProducao = QDateTime::currentDateTime();
    // Produced now and expiring in 30 days, which is inside the two-day stock horizon and not yet
    // expired.
    etq.dataValidade = QDateTime::currentDateTime().addDays(30);
    return etq;
}

// One case of a table: the statement that prepares the plant and the one that undoes it, what the job asks, and
// the messages it must show with their fonts (none: the label passes).
struct Caso
{
    // Printed together with the first message seen when a case fails.
    const char *nome;
    // Empty leaves the valid box unchanged.
    std::function<void(TEtiqueta &)> ajuste;
    // Expected text and font pairs in display order; an empty list means the label must pass.
    QList<QPair<QString, int>> mensagens;
    // SQL run before and after the validation. The undo restores the plant for the next cases of
    // the same table, since one plant serves the whole slot.
    QString preparo = {};
    QString desfazer = {};
};

} // namespace

// Every slot runs once per engine row of initTestCase_data, with a fresh plant that init creates
// and cleanup drops.
class TestValidarDadosEtiqueta : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    // Validates one label of etq on this thread; the messages shown go to mensagens.
    bool validar(const TEtiqueta &etq, QList<MensagemEtiqueta> *mensagens = nullptr)
    {
        // Created before the job, so it records every message the validation shows.
        test::MensagensGravadas gravadas;
        TGeraEtiquetaTesteira job(etq, false, std::make_shared<ConclusaoEtiqueta>());
        // Set to true first, so the result reflects only what ValidarDadosEtiqueta does to it.
        job.validouEtq = true;
        ValidarDadosEtiqueta(job);
        if (mensagens)
            *mensagens = gravadas.tomar();
        return job.validouEtq;
    }

    void conferir(const QList<Caso> &casos)
    {
        for (const Caso &caso : casos) {
            if (!caso.preparo.isEmpty())
                executar(caso.preparo);
            TEtiqueta etq = caixaValida();
            if (caso.ajuste)
                caso.ajuste(etq);
            QList<MensagemEtiqueta> mensagens;
            const bool valida = validar(etq, &mensagens);
            // Undone right after validating, before the checks, whatever the outcome.
            if (!caso.desfazer.isEmpty())
                executar(caso.desfazer);
            QList<QPair<QString, int>> vistas;
            for (const MensagemEtiqueta &mensagem : mensagens)
                vistas.append({ mensagem.texto, mensagem.tamanhoFonte });
            // The pairs compare in order, so an extra, missing or reordered message fails the
            // case. The report names the case and the first message shown.
            QVERIFY2(vistas == caso.mensagens,
                qPrintable(QStringLiteral("%1: %2").arg(
                    QLatin1String(caso.nome), vistas.isEmpty() ? QStringLiteral("(none)") : vistas.first().first)));
            // A case that expects messages must also fail validation, and a silent case must pass.
            // A failure with no message is checked separately in errosDeBanco.
            QVERIFY2(valida == caso.mensagens.isEmpty(), caso.nome);
        }
    }

private slots:
    // The Brazilian locale sets how the messages format numbers: a comma for decimals and a dot
    // for thousands, as in "1,500 Kg" and "1.000,000".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }
    // Global data: each slot runs once for each database engine.
    void initTestCase_data() { test::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        const Valores hoje { { QStringLiteral("hoje"), QDate::currentDate().startOfDay() } };
        for (const char *sql : {
                 "INSERT INTO korva_pcp.parametros (codigo_empresa, producao) VALUES (1, 1)",
                 "INSERT INTO korva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote)"
                 " VALUES (1, 1, 7)",
                 "INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa) VALUES (1, 1)",
                 "INSERT INTO korva_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) VALUES (1, 2)",
                 "INSERT INTO korva_ven.grupo_produto (id_grupo_produto, descricao, id_familia_produto)"
                 " VALUES (1, 'Cortes', 1)",
                 "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, id_grupo_produto,"
                 " codigo_almoxarifado, codigo_unidade_medida) VALUES (1, '123', 1, 1, 'U')",
                 "INSERT INTO korva_ven.produto_pcp (sequencial_produto, id_idioma, descricao) VALUES (1, 1, 'P')",
                 "INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)"
                 " VALUES (50, 1, 'Desossa', 'D'), (60, 1, 'Abate', 'M')",
                 "INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, data_programacao)"
                 " VALUES (100, 1, 'A', :hoje)",
                 "INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp,"
                 " data_inicio) VALUES (1, 100, :hoje)",
                 "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                 " situacao, quantidade, tolerancia) VALUES (1001, 100, 1, 'A', 100, 0)",
                 "INSERT INTO korva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao)"
                 " VALUES (1, 100, 50)",
                 // The yield parameter: the family's raw material is carried by product 900.
                 "INSERT INTO korva_pcp.familia_produto (id_familia_produto, descricao) VALUES (1, 'Cortes')",
                 "INSERT INTO korva_pcp.familia_materia_prima VALUES (1, 1)",
                 "INSERT INTO korva_mat.material (id_material) VALUES (1)",
                 "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, id_material) VALUES (9, '900', 1)",
             }) {
            const QString texto = QString::fromLatin1(sql);
            // Only the statements that name :hoje get the binding.
            executar(texto, texto.contains(QLatin1String(":hoje")) ? hoje : Valores());
        }
    }
    // Dropping the plant makes the next slot start from the rows of init alone.
    void cleanup() { plant.reset(); }

    // Order, lot, product, pieces, tare, weight, item state, language and weight range; the origins and operations
    // that skip them.
    void regrasDaOrdem()
    {
        // Shown alike, with a font size of 24, for an order id that is not in the plant (999) and
        // for an unset one.
        const QString semOrdem
            = QStringLiteral("Ordem de Produção não informada!") + CR + QStringLiteral("É necessário Informar!");
        // The refusal of an expiry dated yesterday.
        const QString validade = QStringLiteral("Data de Validade(") + dia(-1) + QStringLiteral(") inválida!!");
        const QString itemDe
            = QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET %1 WHERE id_item_tabela_pcp = 1001");
        // In this table a zero net weight is refused but a negative one is not. A tare of -0.001
        // is refused only when validaTara is set. The weight range includes its top: 20 kg passes
        // at a maximum of 20 and fails at 19.25. An item id that is not in the plant (1002) raises
        // nothing. Each rule shows its own font size, from 18 to 35.
        conferir({
            { "valid box", {}, {} },
            { "unknown order", [](TEtiqueta &e) { e.idTabelaPcp = 999.0; }, { { semOrdem, 24 } } },
            { "order unset", [](TEtiqueta &e) { e.idTabelaPcp = QVariant(); }, { { semOrdem, 24 } } },
            { "unknown lot", [](TEtiqueta &e) { e.numeroLote = 8; }, { { QStringLiteral("Informe o Lote!"), 35 } } },
            { "blank product", [](TEtiqueta &e) { e.codigoProduto = QStringLiteral("  "); },
                { { QStringLiteral("Informe o Produto!"), 35 } } },
            { "no pieces", [](TEtiqueta &e) { e.qtdPC = 0; },
                { { QStringLiteral("Informe a Quantidade de Peças!"), 35 } } },
            { "tare -0.001", [](TEtiqueta &e) { e.validaTara = true, e.tara = -0.001L; },
                { { QStringLiteral("Tara inválida, não pode ser negativa!"), 30 } } },
            { "tare unchecked", [](TEtiqueta &e) { e.tara = -1; }, {} },
            { "zero weight", [](TEtiqueta &e) { e.validaPeso = true, e.pesoLiquido = 0; },
                { { QStringLiteral("Peso inválido!") + CR + QStringLiteral("Peso 0(zerado)!"), 30 } } },
            { "negative weight", [](TEtiqueta &e) { e.validaPeso = true, e.pesoLiquido = -2; }, {} },
            { "below minimum", [](TEtiqueta &e) { e.validaQtdMinima = true, e.qtdPcMinima = 12; },
                { { QStringLiteral("Quantidade inferior à quantidade mínima exigida para cada caixa!") + CR
                        + QStringLiteral("( Mínimo: 12 )"),
                    20 } } },
            { "above maximum", [](TEtiqueta &e) { e.validaQtdMaxima = true, e.qtdPcMaxima = 8; },
                { { QStringLiteral("Quantidade superior à quantidade máxima permitida para cada caixa! ( Máximo: 8 )"),
                    20 } } },
            { "item paused", {}, { { QStringLiteral("Item em Pausa!"), 35 } },
                itemDe.arg(QStringLiteral("situacao = 'P'")), itemDe.arg(QStringLiteral("situacao = 'A'")) },
            { "item concluded", {}, { { QStringLiteral("Item já concluído!"), 35 } },
                itemDe.arg(QStringLiteral("situacao = 'C'")), itemDe.arg(QStringLiteral("situacao = 'A'")) },
            { "manual production", {},
                { { QStringLiteral("Operação não permitida! Já existe lançamento de produção manual para este produto"
                                   " 123 e OP 100 !"),
                    18 } },
                itemDe.arg(QStringLiteral("quantidade_produzida = 5")),
                itemDe.arg(QStringLiteral("quantidade_produzida = NULL")) },
            { "item of another product", [](TEtiqueta &e) { e.idItemTabelaPcp = 1002.0; }, {} },
            { "language missing", [](TEtiqueta &e) { e.validaIdiomaProduto = true, e.idIdioma = 2.0; },
                { { QStringLiteral("Idioma não cadastrado para o produto selecionado!"), 20 } } },
            { "language present", [](TEtiqueta &e) { e.validaIdiomaProduto = true; }, {} },
            { "weight above range",
                [](TEtiqueta &e) { e.validaPesoMinimoMaximo = true, e.pesoMinimo = 1.5L, e.pesoMaximo = 19.25L; },
                { { QStringLiteral("Peso inválido!") + CR + QStringLiteral("Deve estar entre 1,500 Kg e 19,250 Kg"),
                    23 } } },
            { "weight at the range's top",
                [](TEtiqueta &e) { e.validaPesoMinimoMaximo = true, e.pesoMinimo = 1.5L, e.pesoMaximo = 20; }, {} },
            // The first failing rule is the only one shown.
            { "first failure only", [](TEtiqueta &e) { e.numeroLote = 8, e.qtdPC = 0; },
                { { QStringLiteral("Informe o Lote!"), 35 } } },
            { "RP skips the order rules",
                [](TEtiqueta &e) { e.operacaoProcessoTela = QStringLiteral("RP"), e.idTabelaPcp = 999.0, e.qtdPC = 0; },
                {} },
            { "RE skips the order rules",
                [](TEtiqueta &e) { e.operacaoProcessoTela = QStringLiteral("RE"), e.numeroLote = 8; }, {} },
            { "RP keeps the expiry",
                [](TEtiqueta &e) {
                    // RP skips the order rules, but an expired date is still refused.
                    e.operacaoProcessoTela = QStringLiteral("RP");
                    e.dataValidade = QDateTime::currentDateTime().addDays(-1);
                },
                { { validade, 20 } } },
            { "origin T without factory code",
                [](TEtiqueta &e) {
                    // With origin T the unknown order 999 raises nothing. Printing the factory
                    // code while none is set is refused, and the message names the box's line, 10.
                    e.origemProcessoLinha = QStringLiteral("T");
                    e.imprimeCodigoFabricaCodBar = true;
                    e.idTabelaPcp = 999.0;
                },
                { { QStringLiteral("É necessário parametrizar o Código de Fábrica no Cadastro de Linhas de Produção!"
                                   " Linha código => 10"),
                    20 } } },
            { "origin T with factory code",
                [](TEtiqueta &e) {
                    // With a factory code set, origin T passes even with no pieces.
                    e.origemProcessoLinha = QStringLiteral("T");
                    e.imprimeCodigoFabricaCodBar = true;
                    e.codigoFabricaCodBar = QStringLiteral("7");
                    e.qtdPC = 0;
                },
                {} },
            { "origin T, empty code not printed, expiry kept",
                [](TEtiqueta &e) {
                    // With origin T and no factory code printed, an unknown order, a lot that is
                    // not in the plant, no pieces and a cleared product all pass; only yesterday's
                    // expiry is reported.
                    e.origemProcessoLinha = QStringLiteral("T");
                    e.idTabelaPcp = 999.0, e.numeroLote = 8, e.qtdPC = 0, e.codigoProduto.clear();
                    e.dataValidade = QDateTime::currentDateTime().addDays(-1);
                },
                { { validade, 20 } } },
        });
    }

    // Stock horizon, expiry, the order's start and the yield parameter.
    void regrasDeDataERendimento()
    {
        // Production three days ahead, against the dias_futuros_estoque of 2 that init inserts:
        // the latest allowed date is today plus 2, which the message prints as dia(2).
        const QString horizonte = QStringLiteral("Data de Produção(") + dia(3) + QStringLiteral(") inválida!!") + CR
            + QStringLiteral("A maior data possível setada nos parâmetros de Materiais (parâmetro \"Dias Futuro"
                             " Estoque\") é ")
            + dia(2) + QStringLiteral(".") + CR
            + QStringLiteral("Altere o parâmetro ou modifique a data de produção na Ordem de Produção.");
        const QString rendimento = QStringLiteral("Rendimento ativado!!!") + CR
            + QStringLiteral("Produto 123 não possui \"parâmetro de rendimento\" cadastrado.") + CR
            + QStringLiteral("Processo abortado!");
        const QString naoIniciada = QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!");
        // Yield is on for the first box (producao 1); the case with producao 0 below skips the
        // check.
        const auto rende = [](TEtiqueta &e) { e.utilizaRendimento = true, e.producao = 1; };
        // In this table, production at today plus 2 passes. With the check off, even nine days
        // ahead passes. An expiry at midnight today is refused, and an unset expiry prints an
        // empty date. The order counts as not started once its history row has data_fim set equal
        // to data_inicio, and it is refused then unless the job is RE.
        conferir({
            { "beyond the horizon",
                [](TEtiqueta &e) {
                    e.validarDataValidade = true;
                    e.dataProducao = QDateTime::currentDateTime().addDays(3);
                },
                { { horizonte, 20 } } },
            { "at the horizon",
                [](TEtiqueta &e) {
                    e.validarDataValidade = true;
                    e.dataProducao = QDateTime::currentDateTime().addDays(2);
                },
                {} },
            { "horizon unchecked", [](TEtiqueta &e) { e.dataProducao = QDateTime::currentDateTime().addDays(9); }, {} },
            { "no materials parameters",
                [](TEtiqueta &e) {
                    // With the materials parameter row deleted, even nine days ahead passes; the
                    // undo inserts the row back as company 1 with two days.
                    e.validarDataValidade = true;
                    e.dataProducao = QDateTime::currentDateTime().addDays(9);
                },
                {}, QStringLiteral("DELETE FROM korva_mat.parametro_materiais"),
                QStringLiteral("INSERT INTO korva_mat.parametro_materiais VALUES (1, 2)") },
            { "expiry at midnight today", [](TEtiqueta &e) { e.dataValidade = QDate::currentDate().startOfDay(); },
                { { QStringLiteral("Data de Validade(") + dia(0) + QStringLiteral(") inválida!!"), 20 } } },
            { "expiry unset", [](TEtiqueta &e) { e.dataValidade = {}; },
                { { QStringLiteral("Data de Validade() inválida!!"), 20 } } },
            { "yield with parameter", rende, {} },
            { "yield without parameter", rende, { { rendimento, 25 } },
                QStringLiteral("DELETE FROM korva_pcp.familia_materia_prima"),
                QStringLiteral("INSERT INTO korva_pcp.familia_materia_prima VALUES (1, 1)") },
            { "yield, not the first box", [](TEtiqueta &e) { e.utilizaRendimento = true, e.producao = 0; }, {} },
            { "yield off another line",
                [](TEtiqueta &e) {
                    e.utilizaRendimento = true, e.producao = 1, e.origemProcessoLinha = QStringLiteral("I");
                },
                {}, QStringLiteral("DELETE FROM korva_pcp.familia_materia_prima"),
                QStringLiteral("INSERT INTO korva_pcp.familia_materia_prima VALUES (1, 1)") },
            { "order not started", rende, { { naoIniciada, 25 } },
                QStringLiteral("UPDATE korva_pcp.historico_horas_tabela_pcp SET data_fim = data_inicio"),
                QStringLiteral("UPDATE korva_pcp.historico_horas_tabela_pcp SET data_fim = NULL") },
            { "order not started, relabelling",
                [](TEtiqueta &e) { e.utilizaRendimento = true, e.operacaoProcessoTela = QStringLiteral("RE"); }, {},
                QStringLiteral("UPDATE korva_pcp.historico_horas_tabela_pcp SET data_fim = data_inicio"),
                QStringLiteral("UPDATE korva_pcp.historico_horas_tabela_pcp SET data_fim = NULL") },
        });
    }

    // The piece balance: the heads that entered against the pieces boxed, and the two messages built from it.
    void saldoDePecas()
    {
        const Valores hoje { { QStringLiteral("hoje"), QDate::currentDate().startOfDay() } };
        for (const char *sql : {
                 // Three deboning weighings of the order on a deboning line; one of another line type.
                 "INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo)"
                 " VALUES (70, 1, 'Outra', 'I')",
                 "INSERT INTO korva_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, id_linha_producao)"
                 " VALUES (2, 100, 70)",
                 "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, sequencial_produto)"
                 " VALUES (1, 1, 1), (2, 1, 5), (3, 1, 6), (4, 2, 1)",
                 // Carcasses of the day on a slaughter line: the item has no sales order, so each counts once per
                 // internal-market destination (two).
                 "INSERT INTO korva_pec.destino_abate (id_destino_abate, mercado_interno, tipo_destino,"
                 " modelo_rastreabilidade) VALUES (1, 1, 'D', 'N'), (2, 1, 'D', 'S'), (3, 0, 'D', 'B')",
                 "INSERT INTO korva_pec.lote_abate (id_lote_abate, codigo_empresa, data_abate) VALUES (1, 1, :hoje)",
                 "INSERT INTO korva_pec.registro_abate (id_registro_abate, id_lote_abate, id_linha_producao,"
                 " id_item_tabela_pcp, resultado_classificacao) VALUES (1, 1, 60, 1001, 'EX'), (2, 1, 60, 1001, 'NR'),"
                 " (3, 1, 60, 1001, 'XX')",
             }) {
            const QString texto = QString::fromLatin1(sql);
            executar(texto, texto.contains(QLatin1String(":hoje")) ? hoje : Valores());
        }
        // Balance for product 123 on item 1001, counting all deboning weighings.
        const auto restante
            = [] { return QUANTIDADE_PC_RESTANTE(QStringLiteral("123"), 1001.0, PesagensDesossa::Todas); };
        // An item without a factor, or with a zero one, allows no piece.
        QCOMPARE(restante(), 0.0);
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 0"));
        QCOMPARE(restante(), 0.0);
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 1"));
        // 3 weighings + 3 carcasses x 2 destinations.
        QCOMPARE(restante(), 9.0);
        // With a sales order whose destination's model N takes EX and NR.
        executar(QStringLiteral("INSERT INTO korva_ven.ordem_venda (id_ordem_venda, id_destino_abate) VALUES (5, 1)"));
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET id_ordem_venda = 5"));
        QCOMPARE(restante(), 5.0);
        // Model S takes EX only.
        executar(QStringLiteral("UPDATE korva_ven.ordem_venda SET id_destino_abate = 2"));
        QCOMPARE(restante(), 4.0);

        // Boxed: 3 of the product at factor 2 (1.5 up to 2); 3 of another product of the group whose own item has
        // factor 4 (0.75); 2 of a component group's product plus 1 of a product composed of the group (3 at
        // factor 2, up to 2).
        for (const char *sql : {
                 "UPDATE korva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2",
                 "INSERT INTO korva_ven.grupo_produto (id_grupo_produto, descricao) VALUES (2, 'Componente'),"
                 " (3, 'Composto')",
                 "INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, id_grupo_produto) VALUES"
                 " (2, '200', 1), (3, '300', 2), (4, '400', 2), (5, '500', 3)",
                 "INSERT INTO korva_pcp.familia_composicao_produto VALUES (1, 2), (5, 1)",
                 "INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto,"
                 " fator_rastreabilidade_desossa) VALUES (1002, 100, 2, 4)",
                 "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, sequencial_produto, id_tabela_pcp,"
                 " id_item_tabela_pcp, quantidade) VALUES (1, 1, 100, 1001, 3), (2, 2, 100, 1002, 3),"
                 " (3, 3, 100, NULL, 2), (4, 4, 100, NULL, 1), (5, 5, 100, NULL, 1), (6, 1, 999, NULL, 50)",
             })
            executar(QString::fromLatin1(sql));
        // 4 - (2 + 0.75 + 2)
        QCOMPARE(restante(), -0.75);
        // Only row 2 keeps its pieces: 3 of product 200 at item 1002's factor of 4 give 0.75, and
        // 4 − 0.75 = 3.25, the balance that the messages below quote as "3,25". The factor of 2 on
        // item 1001 leaves the entry side at 4, and row 6, on order 999, is never counted.
        executar(QStringLiteral("UPDATE korva_pcp.lote_entrada SET quantidade = 0 WHERE id_lote_entrada <> 2"));
        QCOMPARE(restante(), 3.25);
        // An unknown product and an unset item both give 0.
        QCOMPARE(QUANTIDADE_PC_RESTANTE(QStringLiteral("999"), 1001.0, PesagensDesossa::Todas), 0.0);
        QCOMPARE(QUANTIDADE_PC_RESTANTE(QStringLiteral("123"), QVariant(), PesagensDesossa::Todas), 0.0);

        // The quantity compared is the piece count, or the label count for a return job.
        const auto mensagem = [](const char *quantidade) {
            return QStringLiteral("Rastreabilidade Ativada para esta OP!") + CR + CR
                + QStringLiteral("Quantidade de Peças informada (") + QLatin1String(quantidade)
                + QStringLiteral(") ultrapassou a quantidade restante possível(3,25) em Relação a Matéria Prima que"
                                 " Entrou na Produção!");
        };
        const auto rastreia = [](TEtiqueta &e) { e.validaPcPrdRastreabilidade = true; };
        // 10 pieces exceed 3.25 and 3 do not; without validaPcPrdRastreabilidade nothing is
        // checked.
        conferir({
            { "more pieces than left", rastreia, { { mensagem("10"), 18 } } },
            { "pieces left", [](TEtiqueta &e) { e.validaPcPrdRastreabilidade = true, e.qtdPC = 3; }, {} },
            { "balance unchecked", {}, {} },
            { "return job: its label count",
                [](TEtiqueta &e) {
                    // A return job is measured by its 4 labels, not its 1 piece, so it fails with
                    // "(4)".
                    e.validaPcPrdRastreabilidade = true, e.qtdPC = 1, e.qtdEtiquetas = 4;
                    e.etiquetaRetornoMateriaPrima = true, e.pesoRetornoMateriaPrima = 0;
                },
                { { mensagem("4"), 18 } } },
        });
    }

    // A generic order's item: the box that reaches its quantity passes, the next one closes the item.
    void ordemGenerica()
    {
        // 99 entries of 1 piece and 0.5 kg each on item 1001, one short of its 100 units.
        for (int i = 1; i <= 99; ++i)
            executar(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, sequencial_produto,"
                                    " id_tabela_pcp, id_item_tabela_pcp, peso, quantidade) VALUES (:id, 1, 100, 1001,"
                                    " 0.5, 1)"),
                { { QStringLiteral("id"), i } });
        const auto situacao = [] {
            return valor(
                QStringLiteral("SELECT situacao FROM korva_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 1001"))
                .toString();
        };
        TEtiqueta etq = caixaValida();
        etq.OrdemProducaoGenerica = true;
        // Unit U counts pieces: with 99 of 100 produced, the box passes and the item stays active.
        etq.unidadeMedidaProduto = QStringLiteral("U");
        QVERIFY(validar(etq));
        QCOMPARE(situacao(), QStringLiteral("A"));
        // The 100th entry reaches the programmed quantity.
        executar(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, sequencial_produto,"
                                " id_tabela_pcp, id_item_tabela_pcp, peso, quantidade) VALUES (100, 1, 100, 1001, 0.5,"
                                " 1)"));
        QList<MensagemEtiqueta> mensagens;
        // Validating again with 100 produced still passes and shows nothing, but the item is
        // closed.
        QVERIFY(validar(etq, &mensagens));
        QVERIFY(mensagens.isEmpty());
        QCOMPARE(situacao(), QStringLiteral("C"));

        // Reopens the item after each case that may close it.
        const QString reabrir = QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET situacao = 'A'");
        executar(reabrir);
        // By weight the box counts 100 × 0.5 + 20 = 70 kg. Against 60 kg with 20% tolerance the
        // limit is 72 kg, so the item stays open; against 50 kg the limit is 60 kg, and the item
        // is closed without a message. That last case has no undo, so the item stays closed for
        // the check after the table.
        conferir({
            { "sales order item",
                [](TEtiqueta &e) {
                    // An item tied to a sales order (sequence 3) is not closed; reaching its
                    // quantity is refused with a message instead.
                    e.OrdemProducaoGenerica = true, e.sequencialPedido = 3.0;
                    e.unidadeMedidaProduto = QStringLiteral("U");
                },
                { { QStringLiteral("Atenção Quantidade Produzida não pode ser maior que a quantidade programada para"
                                   " o item de Encomenda!"),
                    20 } },
                {}, reabrir },
            { "return job",
                [](TEtiqueta &e) {
                    // A return job on the item, which its preparo cuts to 60, is refused with the
                    // return weight message in a font size of 35.
                    e.OrdemProducaoGenerica = true, e.etiquetaRetornoMateriaPrima = true;
                    e.unidadeMedidaProduto = QStringLiteral("U"), e.pesoRetornoMateriaPrima = 0;
                },
                { { QStringLiteral("Peso do retorno Matéria-Prima, ultrapassou o item programado na OP!"), 35 } },
                QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 60"), reabrir },
            // By weight: 100 x 0.5 kg + 20 kg against 60 kg with 20% tolerance (72 kg).
            { "by weight within tolerance", [](TEtiqueta &e) { e.OrdemProducaoGenerica = true; }, {},
                QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 60, tolerancia = 20"), reabrir },
            { "item closed already", [](TEtiqueta &e) { e.OrdemProducaoGenerica = true; },
                { { QStringLiteral("Item já concluído!"), 35 } },
                QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET situacao = 'C'"), reabrir },
            { "by weight beyond tolerance", [](TEtiqueta &e) { e.OrdemProducaoGenerica = true; }, {},
                QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET quantidade = 50, tolerancia = 20") },
        });
        QCOMPARE(situacao(), QStringLiteral("C"));
    }

    // The traced reception's balance, for kilogram products only, and the return job's balances.
    void saldosDeRecepcaoERetorno()
    {
        // Reception 1 with a fixed timestamp: the message prints its day only, while
        // ConsultarRastreioOrigem returns it whole.
        executar(QStringLiteral("INSERT INTO korva_ven.recepcao_produto (id_recepcao_produto, data_recepcao)"
                                " VALUES (1, :dia)"),
            { { QStringLiteral("dia"), QDateTime(QDate(2026, 12, 1), QTime(8, 30)) } });
        // Row 5 has neither an order nor a reception item and counts in neither total. On the
        // return side, the 15 kg of piece type 9 less the 4 kg already returned leave 11 kg; type
        // 8 is ignored.
        for (const char *sql : {
                 "UPDATE korva_ven.produto SET codigo_unidade_medida = 'kg'",
                 "INSERT INTO korva_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto,"
                 " sequencial_produto) VALUES (5, 1, 1)",
                 // 1000 kg received, 970 kg produced; a returned box counts in neither.
                 "INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, id_rastreio_origem, id_item_recepcao_produto,"
                 " id_tabela_pcp, id_item_lote_devolucao, peso) VALUES (1, 5, 1, NULL, NULL, 1000),"
                 " (2, 5, NULL, 100, NULL, 900), (3, 5, NULL, 100, NULL, 70), (4, 5, NULL, 100, 3, 5),"
                 " (5, 5, NULL, NULL, NULL, 7)",
                 // Return: 15 kg of the returnable piece type entered the order, 4 kg returned already.
                 "INSERT INTO korva_pcp.parametros_produto_retorno VALUES (1, 9)",
                 "INSERT INTO korva_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tipo_peca, peso)"
                 " VALUES (1, 1, 9, 10), (2, 1, 9, 5), (3, 1, 8, 50)",
                 "INSERT INTO korva_pec.entrada_desossa_retorno (id_entrada_desossa_retorno, id_ordem_producao,"
                 " sequencial_produto, peso) VALUES (1, 1, 1, 4)",
             })
            executar(QString::fromLatin1(sql));
        const TRastreioOrigem rastreio = ConsultarRastreioOrigem(5);
        QCOMPARE(rastreio.pesoRecepcionado, 1000.0);
        QCOMPARE(rastreio.pesoProduzido, 970.0);
        // 1000 − 970 = 30 kg left to produce.
        QCOMPARE(rastreio.saldoProduzir, 30.0);
        QCOMPARE(rastreio.unidadeMedida, QStringLiteral("kg"));
        QCOMPARE(rastreio.dataRecebimento, QDateTime(QDate(2026, 12, 1), QTime(8, 30)));
        // An origin with no reception row gives an empty unit.
        QCOMPARE(ConsultarRastreioOrigem(6).unidadeMedida, QString());

        const QString insuficiente = QStringLiteral("Atenção! Saldo a produzir insuficiente! Quantidade recepcionada:"
                                                    " 1000,00 Kg, Quantidade Produzida 970,00 Kg. Ordem de"
                                                    " Recebimento 1 de 01/12/2026 ID. Rastreio: 5");
        // Builds a case adjustment for a return job of the given weight.
        const auto retorno = [](double peso) {
            return [peso](TEtiqueta &e) { e.etiquetaRetornoMateriaPrima = true, e.pesoRetornoMateriaPrima = peso; };
        };
        // %1 is the missing weight: the return weight minus the 11 kg return balance.
        const QString semSaldo = QStringLiteral("Atenção! Não há saldo para realizar o Retorno de Estoque. Para esta"
                                                " operação é necessário que exista ao menos %1Kg lançados na Entrada"
                                                " da Produção !");
        // A net weight of 30.5 kg exceeds the 30 kg balance and exactly 30 passes; a unit other
        // than kg, or an ignored reception, skips the check. A return of 11 kg fits both balances.
        // A return of 1011 kg misses the entry balance by 1011 − 11 = 1000, printed "1.000,000".
        conferir({
            { "more than the balance", [](TEtiqueta &e) { e.idRastreioOrigem = 5.0, e.pesoLiquido = 30.5L; },
                { { insuficiente, 18 } } },
            { "the whole balance", [](TEtiqueta &e) { e.idRastreioOrigem = 5.0, e.pesoLiquido = 30; }, {} },
            { "not by kilogram", [](TEtiqueta &e) { e.idRastreioOrigem = 5.0, e.pesoLiquido = 31; }, {},
                QStringLiteral("UPDATE korva_ven.produto SET codigo_unidade_medida = 'UN'"),
                QStringLiteral("UPDATE korva_ven.produto SET codigo_unidade_medida = 'kg'") },
            { "reception ignored", [](TEtiqueta &e) { e.idRastreioOrigem = 5.0, e.pesoLiquido = 31; }, {},
                QStringLiteral("UPDATE korva_pcp.recepcao_item_rastreado SET ignorar_recepcao = 1"),
                QStringLiteral("UPDATE korva_pcp.recepcao_item_rastreado SET ignorar_recepcao = 0") },
            { "return within both balances", retorno(11), {} },
            { "return beyond the reception",
                [](TEtiqueta &e) {
                    // The reception balance is measured against the return weight of 30.5, not the
                    // net 20. The return balance fails as well: 30.5 − 11 = 19.5, printed
                    // "19,500".
                    e.idRastreioOrigem = 5.0, e.etiquetaRetornoMateriaPrima = true, e.pesoRetornoMateriaPrima = 30.5;
                },
                { { insuficiente, 18 }, { semSaldo.arg(QStringLiteral("19,500")), 25 } } },
            { "return beyond the entry", retorno(1011), { { semSaldo.arg(QStringLiteral("1.000,000")), 25 } } },
            { "return of an order not started", retorno(1),
                { { QStringLiteral("Ordem de Produção não Iniciada pelo Controle de Produção!"), 25 } },
                QStringLiteral("DELETE FROM korva_pcp.historico_horas_tabela_pcp"),
                QStringLiteral("INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp,"
                               " data_inicio) VALUES (1, 100, '2026-01-01 00:00:00.000')") },
            // The return balance is checked even after another rule failed.
            { "return after a failure",
                [](TEtiqueta &e) {
                    // The missing piece count fails first, yet the return balance is still
                    // checked: 12.5 − 11 = 1.5, shown second as "1,500".
                    e.etiquetaRetornoMateriaPrima = true, e.pesoRetornoMateriaPrima = 12.5, e.qtdPC = 0;
                },
                { { QStringLiteral("Informe a Quantidade de Peças!"), 35 },
                    { semSaldo.arg(QStringLiteral("1,500")), 25 } } },
            { "return without entry", retorno(50), {},
                QStringLiteral("DELETE FROM korva_pcp.parametros_produto_retorno"),
                QStringLiteral("INSERT INTO korva_pcp.parametros_produto_retorno VALUES (1, 9)") },
        });
    }

    // Database errors: the piece balance fails silently, the lookups count as not found, the optional checks pass
    // and the reception balance ends the job.
    void errosDeBanco()
    {
        // A factor, so that the balance is asked of the server.
        executar(QStringLiteral("UPDATE korva_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 1"));
        // The dropped tables make each lookup that reads them fail on the server.
        executar(QStringLiteral("DROP TABLE korva_pcp.familia_composicao_produto"));
        executar(QStringLiteral("DROP TABLE korva_pcp.parametro_lote"));
        executar(QStringLiteral("DROP TABLE korva_mat.parametro_materiais"));
        executar(QStringLiteral("DROP TABLE korva_pcp.familia_materia_prima"));
        executar(QStringLiteral("DROP TABLE korva_pcp.recepcao_item_rastreado"));
        // The failed lot lookup counts as not found. Under RP the horizon and yield checks pass
        // even though their tables are gone.
        conferir({
            { "lot lookup", {}, { { QStringLiteral("Informe o Lote!"), 35 } } },
            { "horizon and yield pass",
                [](TEtiqueta &e) {
                    e.operacaoProcessoTela = QStringLiteral("RP"), e.utilizaRendimento = true, e.producao = 1;
                    e.validarDataValidade = true, e.dataProducao = QDateTime::currentDateTime().addDays(9);
                },
                {} },
        });
        TEtiqueta etq = caixaValida();
        etq.validaPcPrdRastreabilidade = true;
        QList<MensagemEtiqueta> mensagens;
        // The piece balance fails without a message: the validation returns false and nothing is
        // shown.
        QVERIFY(!validar(etq, &mensagens));
        QVERIFY(mensagens.isEmpty());
        etq = caixaValida();
        etq.operacaoProcessoTela = QStringLiteral("RP");
        // RP skips the lot rule, so the reception balance is reached; with its table gone, the
        // DatabaseError propagates out of the validation.
        etq.idRastreioOrigem = 5.0;
        QVERIFY_THROWS_EXCEPTION(DatabaseError, validar(etq));
    }

    // The GS1-128 codes of the job's template layout are checked with the rules, before the box is registered; a
    // job that does not print is not asked for them.
    void codigosGs1()
    {
        // Layout 60: a query that asks for the GS1 code and the box number, and a template that
        // prints the code as a barcode.
        test::inserirLayoutModelo(plant->db, 60,
            QStringLiteral("SELECT :GS1_01_3103_17 AS gs1, :NUMERO_CAIXA AS caixa FROM dual"),
            QStringLiteral("^XA^BCN,100,N,N,N^FD<<GS1>>^FS^XZ"));
        // Printing on with layout 60 is what brings the GS1 check into the validation.
        const auto imprime = [](TEtiqueta &etq) {
            etq.imprimeTesteira = true;
            etq.idLayoutImpressao = 60;
        };
        const QString gtin = QStringLiteral("UPDATE korva_ven.produto SET gtin = '%1' WHERE sequencial_produto = 1");
        const QString semGtin = QStringLiteral("UPDATE korva_ven.produto SET gtin = NULL WHERE sequencial_produto = 1");
        // The GTIN ending in 931 passes; the one ending in 932 is refused, with 1 named as the
        // correct digit. A job that does not print is not checked, even with no GTIN set.
        conferir({
            { "GS1 code of a good box", imprime, {}, gtin.arg(QLatin1String("4006381333931")), semGtin },
            { "GTIN check digit", imprime,
                { { QStringLiteral("Código GS1-128 inválido no IA (01): GTIN 4006381333932 com dígito verificador "
                                   "errado (o correto é 1). A etiqueta não foi impressa."),
                    20 } },
                gtin.arg(QLatin1String("4006381333932")), semGtin },
            { "weight beyond six digits",
                [&](TEtiqueta &etq) {
                    imprime(etq);
                    // 1000 kg at three decimals is 1000000, seven digits.
                    etq.pesoLiquido = 1000;
                },
                { { QStringLiteral("Código GS1-128 inválido no IA (3103): peso 1000,000 kg não cabe em seis dígitos "
                                   "com 3 decimais. A etiqueta não foi impressa."),
                    20 } },
                gtin.arg(QLatin1String("4006381333931")), semGtin },
            { "not printed, not checked", [](TEtiqueta &etq) { etq.idLayoutImpressao = 60; }, {} },
        });
    }

    // A job asking for validation on the label pool: the refused label is reported and not printed; the job ends
    // when the reception balance cannot be read.
    void trabalhoValidado()
    {
        // A pool with one worker, so the two jobs run one after the other.
        PoolEtiquetas pool(1);
        test::MensagensGravadas mensagens;
        TEtiqueta etq = caixaValida();
        etq.qtdPC = 0;
        etq.numeroCaixa = QStringLiteral("ISENTO");
        etq.imprimeTesteira = true;
        etq.idLayoutImpressao = 1;
        // Runs the job on the pool; the returned conclusion reports when the job is done.
        auto conclusao = TGeraEtiquetaTesteira::CriarEtq(etq, false, pool);
        QVERIFY(conclusao->aguardar(30000));
        // A refused label ends without a failure: validation false, nothing printed, and exactly
        // one message.
        QCOMPARE(conclusao->resultado().falha, QString());
        QVERIFY(!conclusao->resultado().retornoValidacaoTesteira);
        QVERIFY(!conclusao->resultado().etiquetaImpressa);
        const QList<MensagemEtiqueta> vistas = mensagens.tomar();
        QCOMPARE(vistas.size(), 1);
        QCOMPARE(vistas.first().texto, QStringLiteral("Informe a Quantidade de Peças!"));

        // With this table gone, reading the reception balance for origin 5 raises a database
        // error.
        executar(QStringLiteral("DROP TABLE korva_pcp.recepcao_item_rastreado"));
        etq = caixaValida();
        etq.numeroCaixa = QStringLiteral("ISENTO");
        etq.idRastreioOrigem = 5.0;
        conclusao = TGeraEtiquetaTesteira::CriarEtq(etq, false, pool);
        QVERIFY(conclusao->aguardar(30000));
        // The job ends with a failure text instead of a validation result.
        QVERIFY(!conclusao->resultado().falha.isEmpty());
        // Waits up to 10 s for the pool's worker to stop.
        QVERIFY(pool.encerrar(10000));
    }
};

int main(int argc, char *argv[])
{
    // A core application is enough here, since nothing in this test prints.
    QCoreApplication app(argc, argv);
    TestValidarDadosEtiqueta teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_validardadosetiqueta.moc"
