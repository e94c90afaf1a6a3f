// Layout parameters, template layouts, the printer resolution and box numbers, on both engines.

#include "CommonRoutines.h"
#include "DispositivosDeTeste.h"
#include "Error.h"
#include "EtiquetasTeste.h"
#include "LayoutEtiqueta.h"
#include "ModeloZPL.h"
#include "NumeroCaixa.h"
#include "ParametrosSql.h"
#include "Query.h"
#include "StationSettings.h"
#include "TParametrosEtiqueta.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QScopeGuard>
#include <QSqlField>
#include <QTest>

using namespace korva;
using namespace korva::labels;

namespace {

struct LinhasFixas : LinhasJanela
{
    QList<QSqlRecord> registros;
    QList<QSqlRecord> linhas() override { return registros; }
};

QSqlRecord adicional(const QString &parametro, const QString &valor)
{
    QSqlRecord registro;
    registro.append(QSqlField(QStringLiteral("parametro"), QMetaType(QMetaType::QString)));
    registro.append(QSqlField(QStringLiteral("valor"), QMetaType(QMetaType::QString)));
    registro.setValue(0, parametro);
    registro.setValue(1, valor);
    return registro;
}

QString mensagemDe(const std::function<void()> &acao)
{
    try {
        acao();
    } catch (const Error &erro) {
        return erro.message();
    }
    return {};
}

} // namespace

class TestLayoutEtiqueta : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;
    QTemporaryDir pasta;
    QString porta;

    QByteArray impresso() const
    {
        QFile saida(porta);
        return saida.open(QIODevice::ReadOnly) ? saida.readAll() : QByteArray();
    }

    void resolucao(const QVariant &codigo)
    {
        test::executar(plant->db, QStringLiteral("DELETE FROM korva_pcp.parametro_balanca"));
        if (!codigo.isValid())
            return;
        test::executar(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa,"
                           " estacao, resolucao_impressora_zebra) VALUES (1, :empresa, :estacao, :codigo)"),
            { { QStringLiteral("empresa"), db::EmpresaAtual() }, { QStringLiteral("estacao"), db::NomeEstacao() },
                { QStringLiteral("codigo"), codigo } });
    }

private slots:
    void initTestCase()
    {
        test::isolarPastasDoUsuario(pasta.filePath(QStringLiteral("usuario")));
        porta = pasta.filePath(QStringLiteral("porta.zpl"));
    }
    void initTestCase_data() { test::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        test::executar(plant->db,
            QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social)"
                           " VALUES (3, 'Frigorífico Teste')"));
        test::executar(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.linha_producao (id_linha_producao,"
                           " codigo_empresa, descricao, codigo_fabrica)"
                           " VALUES (9, 3, 'Linha 9', '7')"));
        QFile::remove(porta);
    }
    void cleanup() { plant.reset(); }

    void declaredParameters_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("nomes");
        QTest::newRow("plain") << "SELECT * FROM t WHERE a = :PESO AND b = :peso OR c = :Numero_Caixa"
                               << QStringList { "PESO", "Numero_Caixa" };
        QTest::newRow("quoted and commented")
            << "SELECT ':NAO', \"x:nao\" FROM t -- :NAO\n WHERE /* :NAO */ d = :DATA" << QStringList { "DATA" };
        QTest::newRow("cast and time") << "SELECT x::text, '12:30' FROM t WHERE y = :ID_IDIOMA"
                                       << QStringList { "ID_IDIOMA" };
        QTest::newRow("unterminated") << "SELECT ':A FROM t" << QStringList {};
    }
    void declaredParameters()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, nomes);
        QCOMPARE(ParametrosDeclarados(sql), nomes);
    }

    void templateParametersFollowTheJob()
    {
        TEtiqueta etq;
        etq.numeroCaixa = QStringLiteral("000123");
        etq.pesoLiquido = 12.5;
        etq.codigoProduto = QStringLiteral("1002");
        etq.idLinhaProducao = 9;
        auto adicionais = std::make_shared<LinhasFixas>();
        adicionais->registros = { adicional(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("999")),
            adicional(QStringLiteral("TURNO"), QStringLiteral("2")) };
        etq.Q_ParametrosAdicionais = adicionais;
        const QStringList declarados { "peso", "NUMERO_CAIXA", "EMPRESA", "TURNO", "DATA" };

        const TParametrosEtiquetaList lista = ParametrosModelo(etq, {}, declarados);
        QCOMPARE(lista.GetParam(QStringLiteral("Peso"))->valor.toDouble(), 12.5);
        QCOMPARE(lista.GetParam(QStringLiteral("Peso"))->tipoDados, TipoDados::Real);
        // A built-in name always wins over an additional parameter of the same name.
        QCOMPARE(lista.GetParam(QStringLiteral("numero_caixa"))->valor.toString(), QStringLiteral("000123"));
        QCOMPARE(lista.GetParam(QStringLiteral("TURNO"))->valor.toString(), QStringLiteral("2"));
        // The line's company for a normal job, the product code for an internal-label one.
        QCOMPARE(lista.GetParam(QStringLiteral("EMPRESA"))->valor.toInt(), 3);
        etq.etiquetaInterna = true;
        const TParametrosEtiquetaList interna = ParametrosModelo(etq, { 5 }, declarados);
        QCOMPARE(interna.GetParam(QStringLiteral("EMPRESA"))->valor.toString(), QStringLiteral("1002"));
        QCOMPARE(interna.GetParam(QStringLiteral("EMPRESA"))->tipoDados, TipoDados::Texto);

        // Classic layouts get no DATA, and the validity date without its time.
        etq.etiquetaInterna = false;
        etq.dataValidade = QDateTime(QDate(2026, 3, 1), QTime(17, 45));
        const TParametrosEtiquetaList classico = ParametrosClassico(etq, { "DATA", "DATA_VALIDADE" });
        QVERIFY(!classico.GetParam(QStringLiteral("DATA")));
        QCOMPARE(classico.GetParam(QStringLiteral("DATA_VALIDADE"))->valor.toDateTime(),
            QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    }

    void templatePlaceholders_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QByteArray>("saida");
        QTest::newRow("case") << "SELECT :NUMERO_CAIXA AS caixa, 12.5 AS peso FROM dual"
                              << "<<CAIXA>>|<<caixa>>|<<PESO>>" << QByteArray("000123|000123|12,5\r\n");
        QTest::newRow("mixed case only") << "SELECT :NUMERO_CAIXA AS caixa FROM dual"
                                         << "<<Caixa>>" << QByteArray("<<Caixa>>\r\n");
        QTest::newRow("unicode") << "SELECT '4100E700' AS nome FROM dual"
                                 << "<<UNICODE NOME>>" << QByteArray("A\xc3\xa7\r\n");
        QTest::newRow("duplicate names") << "SELECT 1 AS a, 2 AS a FROM dual"
                                         << "<<A>>-<<A_1>>" << QByteArray("1-2\r\n");
        QTest::newRow("no row") << "SELECT 1 AS a FROM dual WHERE 1 = 0"
                                << "<<A>>" << QByteArray();
    }
    void templatePlaceholders()
    {
        QFETCH(QString, sql);
        QFETCH(QString, modelo);
        QFETCH(QByteArray, saida);
        test::inserirLayoutModelo(plant->db, 20, sql, modelo);
        TEtiqueta etq;
        etq.numeroCaixa = QStringLiteral("000123");
        const TParametrosEtiquetaList lista = ParametrosModelo(etq, {}, ParametrosDeclarados(sql));
        QVERIFY(lista.ImprimirLayoutZPL(porta, {}, 20));
        QCOMPARE(impresso(), saida);
    }

    void oneSendPerRow()
    {
        test::ParSerial linha;
        QVERIFY2(linha.iniciar(), qPrintable(linha.erro));
        test::LeitorDispositivo impressora(linha.b);
        test::inserirLayoutModelo(plant->db, 21,
            QStringLiteral("SELECT codigo_fabrica AS f FROM korva_pcp.linha_producao UNION ALL "
                           "SELECT 'X' FROM dual"),
            QStringLiteral("^XA<<F>>^XZ"));
        QVERIFY(TParametrosEtiquetaList().ImprimirLayoutZPL(linha.a, {}, 21));
        QCOMPARE(impressora.ler(), QByteArray("^XA7^XZ\r\n^XAX^XZ\r\n"));
    }

    void templateFailures()
    {
        test::inserirLayoutModelo(
            plant->db, 30, QStringLiteral("SELECT :PESO AS p, :LOTE_X AS l FROM dual"), QStringLiteral("^XA^XZ"));
        test::inserirLayoutModelo(plant->db, 31, QStringLiteral(" "), QStringLiteral("^XA^XZ"));
        test::inserirLayoutModelo(plant->db, 32, QStringLiteral("SELECT 1 AS a FROM dual"), {}, QStringLiteral("x"));
        const TParametrosEtiquetaList lista = ParametrosModelo({}, {}, { "PESO" });
        QCOMPARE(mensagemDe([&] { lista.ImprimirLayoutZPL(porta, {}, 30); }),
            QStringLiteral("Parâmetro (LOTE_X) informado no SQL do Layout de Etiqueta (30) não previsto na Rotina "
                           "de Impressão"));
        QCOMPARE(mensagemDe([&] { lista.ImprimirLayoutZPL(porta, {}, 40); }),
            QStringLiteral("Layout Etiqueta (40) não localizado. Por favor verifique."));
        QCOMPARE(mensagemDe([&] { lista.ImprimirLayoutZPL(porta, {}, 31); }),
            QStringLiteral("O campo Comando SQL do Layout Etiqueta (31) está vazio. Por favor verifique."));
        QCOMPARE(mensagemDe([&] { lista.ImprimirLayoutZPL(porta, {}, 32); }),
            QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (32) está vazio. Por favor verifique."));
        QVERIFY(impresso().isEmpty());
    }

    // A layout's data statement comes from the plant's data: it runs alone, reads only and is bounded, and a text
    // that breaks any of that fails the label with its message, printing nothing and changing nothing.
    void dataStatementBounded_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("mensagem");
        QTest::addColumn<QByteArray>("saida");
        const QString doisComandos
            = QStringLiteral("O Comando SQL do Layout Etiqueta (23) contém mais de um comando. Por favor verifique.");
        QTest::newRow("final semicolon and comment") << "SELECT 'a;b' AS a FROM dual; -- fim\n"
                                                     << QString() << QByteArray("^XAa;b^XZ\r\n");
        QTest::newRow("two statements") << "SELECT 1 AS a FROM dual; DELETE FROM korva_pcp.linha_producao"
                                        << doisComandos << QByteArray();
        QTest::newRow("second behind a comment")
            << "SELECT 1 AS a FROM dual /* ; */ ;\n DELETE FROM korva_pcp.linha_producao" << doisComandos
            << QByteArray();
        // A PostgreSQL escape the scanner reads as one long text: the server still prepares one statement only.
        QTest::newRow("second hidden from the scanner")
            << "SELECT E'\\'' AS a FROM dual; DELETE FROM korva_pcp.linha_producao"
            << "*" << QByteArray();
        QTest::newRow("writes through a routine") << "SELECT nextval('korva_pcp.sq_lote_entrada') AS a FROM dual"
                                                  << "*" << QByteArray();
        QTest::newRow("endless") << "WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r)"
                                    " SELECT COUNT(*) AS a FROM r"
                                 << "Consulta interrompida: não terminou em 300 ms." << QByteArray();
    }
    void dataStatementBounded()
    {
        QFETCH(QString, sql);
        QFETCH(QString, mensagem);
        QFETCH(QByteArray, saida);
        {
            const auto ajustes = stationSettings();
            ajustes->setValue(QStringLiteral("timeouts/layoutSqlMs"), 300);
        }
        const auto restaurar = qScopeGuard([] { stationSettings()->remove(QStringLiteral("timeouts/layoutSqlMs")); });
        test::inserirLayoutModelo(plant->db, 23, sql, QStringLiteral("^XA<<A>>^XZ"));
        const QString obtida = mensagemDe([&] { TParametrosEtiquetaList().ImprimirLayoutZPL(porta, {}, 23); });
        if (mensagem == QLatin1String("*"))
            QVERIFY2(!obtida.isEmpty(), "the server's refusal");
        else
            QCOMPARE(obtida, mensagem);
        QCOMPARE(impresso(), saida);
        QCOMPARE(test::scalarOn(plant->db, QStringLiteral("SELECT COUNT(*) FROM korva_pcp.linha_producao")).toInt(), 1);
        QCOMPARE(
            test::scalarOn(plant->db, QStringLiteral("SELECT nextval('korva_pcp.sq_lote_entrada') FROM dual")).toInt(),
            1);
        // The connection writes again once the data statement is done.
        test::executar(plant->db, QStringLiteral("UPDATE korva_pcp.linha_producao SET descricao = 'Linha 9'"));
    }

    void printerResolution_data()
    {
        QTest::addColumn<QVariant>("codigo");
        QTest::addColumn<QByteArray>("saida");
        QTest::newRow("no row") << QVariant() << QByteArray("203\r\n");
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << QByteArray("203\r\n");
        QTest::newRow("blank") << QVariant(QStringLiteral(" ")) << QByteArray("203\r\n");
        QTest::newRow("2") << QVariant(QStringLiteral("2")) << QByteArray("300\r\n");
        QTest::newRow("3") << QVariant(QStringLiteral("3")) << QByteArray("600\r\n");
        QTest::newRow("unknown") << QVariant(QStringLiteral("7")) << QByteArray();
    }
    void printerResolution()
    {
        QFETCH(QVariant, codigo);
        QFETCH(QByteArray, saida);
        resolucao(codigo);
        test::inserirLayoutModelo(plant->db, 22, QStringLiteral("SELECT 1 AS a FROM dual"), QStringLiteral("203"),
            QStringLiteral("300"), QStringLiteral("600"));
        const QString mensagem = mensagemDe([&] { TParametrosEtiquetaList().ImprimirLayoutZPL(porta, {}, 22); });
        QCOMPARE(impresso(), saida);
        if (saida.isEmpty())
            QCOMPARE(mensagem, mensagemResolucaoInvalida(QStringLiteral("7")));
    }

    // The one box-number rule, as the reading thread and the label job use it: the picture, the factory code and
    // the plant's separators whatever the machine's locale.
    void boxNumberRule_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<QString>("formato");
        QTest::addColumn<bool>("imprimeEmpresa");
        QTest::addColumn<QString>("fabrica");
        QTest::addColumn<QVariant>("esperado");
        const auto linha = [](const char *nome, double valor, const char *formato, const char *esperado) {
            QTest::newRow(nome) << valor << QString::fromUtf8(formato) << false << QString()
                                << QVariant(QString::fromUtf8(esperado));
        };
        linha("no picture", 1234, "", "00001234");
        linha("zero-filled", 1234, "00000000", "00001234");
        linha("more digits than places", 1234567, "000", "1234567");
        linha("optional digits", 7, "##0", "7");
        linha("text around", 12, "CX-0000/A", "CX-0012/A");
        linha("quoted text", 5, "'00'000", "00005");
        linha("quoted letters", 42, "'CX'000000", "CX000042");
        linha("a separator between digits", 123456, "00-00", "1234-56");
        linha("grouping", 1234567, "#,##0", "1.234.567");
        linha("decimals", 12.5, "0.00", "12,50");
        linha("optional decimals", 12, "0.##", "12");
        linha("negative part", -5, "000;(000)", "(005)");
        linha("blanks around the picture", 42, "  000000 ", "000042");
        linha("a blank picture", 42, "   ", "00000042");

        const auto fabrica = [](const char *nome, const char *formato, const char *codigo, QVariant esperado) {
            QTest::newRow(nome) << 1234.0 << QString::fromUtf8(formato) << true << QString::fromUtf8(codigo)
                                << esperado;
        };
        fabrica("factory code follows", "", "7", QStringLiteral("00001234007"));
        fabrica("company picture and factory code", "000000", "42", QStringLiteral("001234042"));
        fabrica("factory code with blanks", "", " 7 ", QStringLiteral("00001234007"));
        fabrica("factory code longer than three", "", "1234", QStringLiteral("000012341234"));
        fabrica("no factory code", "", "", QVariant());
        fabrica("factory code no number", "", "A7", QVariant());
        fabrica("factory code in local notation", "", "7,0", QVariant());
    }
    void boxNumberRule()
    {
        QFETCH(double, valor);
        QFETCH(QString, formato);
        QFETCH(bool, imprimeEmpresa);
        QFETCH(QString, fabrica);
        QFETCH(QVariant, esperado);
        const QLocale antes;
        for (const QLocale &maquina : { QLocale::c(), QLocale(QLocale::English, QLocale::UnitedStates),
                 QLocale(QLocale::Portuguese, QLocale::Brazil) }) {
            QLocale::setDefault(maquina);
            const std::optional<QString> numero = numeroCaixa(valor, formato, imprimeEmpresa, fabrica);
            QLocale::setDefault(antes);
            QCOMPARE(numero.has_value(), esperado.isValid());
            if (numero)
                QCOMPARE(*numero, esperado.toString());
        }
    }

    void boxNumbers()
    {
        test::executar(plant->db,
            QStringLiteral("INSERT INTO korva_pcp.parametro_numero_etiqueta (codigo_empresa,"
                           " formato_numero_caixa, imprime_empresa) VALUES (3, '000000', 1)"));
        for (int i = 0; i < 41; ++i)
            db::ProximoValorSequence(QStringLiteral("KORVA_PCP.SQ_NUMERO_CAIXA"));
        NumeroCaixa numero = GerarNumeroCaixa(9);
        QCOMPARE(numero.numero, QStringLiteral("000042007"));
        QCOMPARE(numero.codigoFabrica.value_or(QString()), QStringLiteral("7"));

        // A factory code that is not a number gives no box number; the sequence value is spent all the same.
        test::executar(plant->db, QStringLiteral("UPDATE korva_pcp.linha_producao SET codigo_fabrica = NULL"));
        QCOMPARE(GerarNumeroCaixa(9).numero, QString());
        test::executar(plant->db,
            QStringLiteral("UPDATE korva_pcp.parametro_numero_etiqueta SET"
                           " formato_numero_caixa = NULL, imprime_empresa = 0"));
        QCOMPARE(GerarNumeroCaixa(9).numero, QStringLiteral("00000044"));
        // A line of a company without numbering parameters uses the default picture.
        QCOMPARE(GerarNumeroCaixa(1234).numero, QStringLiteral("00000045"));
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestLayoutEtiqueta teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_layoutetiqueta.moc"
