// The classic layout's columns: each field's text for the four FIXO x ELIMINA_ESPACO_VAZIO cases of every kind,
// and how one data row becomes the lines of a print file or the direct text.

#include "Error.h"
#include "LinhasEtiqueta.h"
#include "MontarColunaCampo.h"

#include <QSqlField>
#include <QTest>

using namespace korva;
using namespace korva::labels;

Q_DECLARE_METATYPE(korva::labels::TipoCampo)

namespace {

QString mostrar(const TextoServidor &texto)
{
    return texto ? *texto : QStringLiteral("<NULL>");
}

CampoLayout campo(const QString &tipo, const QVariant &conteudo, int ordem, int fixo, int elimina,
    const QVariant &tamanho = {}, const QVariant &formato = {})
{
    return CampoLayout { tipo, conteudo, formato, tamanho, ordem, fixo, elimina };
}

CampoLayout constante(const QString &texto, int ordem, int fixo, const QVariant &tamanho = {})
{
    return campo(QStringLiteral("C"), texto, ordem, fixo, 0, tamanho);
}

// A data row as the query hands it over.
QSqlRecord linhaDados(const QList<QPair<QString, QVariant>> &colunas)
{
    QSqlRecord registro;
    for (const auto &[nome, valor] : colunas) {
        QSqlField campo(nome, valor.metaType());
        campo.setValue(valor);
        registro.append(campo);
    }
    return registro;
}

} // namespace

class TestMontarColunaCampo : public QObject
{
    Q_OBJECT

private slots:
    void celulas_data()
    {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QVariant>("conteudo");
        QTest::addColumn<QVariant>("formato");
        QTest::addColumn<QVariant>("tamanho");
        QTest::addColumn<TipoCampo>("tipoColuna");
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QStringList>("esperados"); // FIXO 1 / E 0, FIXO 1 / E 1, FIXO 0 / E 0, FIXO 0 / E 1

        QTest::newRow("constant") << "C" << QVariant(" ^FO10 ") << QVariant() << QVariant(10) << TipoCampo::Texto
                                  << QVariant() << QStringList { " ^FO10    ", "^FO10", " ^FO10 ", "^FO10" };
        // A number is trimmed before it is padded; its sign blank stays when nothing trims it.
        QTest::newRow("numeric") << "V" << QVariant("PESO") << QVariant("9G990D99") << QVariant(10)
                                 << TipoCampo::Numerico << QVariant(2.345)
                                 << QStringList { "2,35      ", "2,35", "     2,35", "2,35" };
        // A date is padded as its model wrote it, leading blank included.
        QTest::newRow("date") << "V" << QVariant("DATA") << QVariant("\" \"DD/MM/YY") << QVariant(10) << TipoCampo::Data
                              << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))
                              << QStringList { " 05/03/24 ", "05/03/24", " 05/03/24", "05/03/24" };
        // The pack code of day-of-year dating, and a price in the plant's currency.
        QTest::newRow("pack code") << "V" << QVariant("DATA") << QVariant("\"L\"YYDDD") << QVariant(8)
                                   << TipoCampo::Data << QVariant(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)))
                                   << QStringList { "L24065  ", "L24065", "L24065", "L24065" };
        QTest::newRow("price") << "V" << QVariant("PRECO") << QVariant("FML990D00") << QVariant(9)
                               << TipoCampo::Numerico << QVariant(12.5)
                               << QStringList { "R$12,50  ", "R$12,50", "R$12,50", "R$12,50" };
        QTest::newRow("text cut to width")
            << "V" << QVariant("PRODUTO") << QVariant() << QVariant(8) << TipoCampo::Texto << QVariant("  Picanha  ")
            << QStringList { "  Picanh", "Picanha", "  Picanha  ", "Picanha" };
        QTest::newRow("U text") << "U" << QVariant("NOME") << QVariant() << QVariant(6) << TipoCampo::Texto
                                << QVariant("41004200") << QStringList { "410042", "41004200", "41004200", "41004200" };

        // NULL everywhere stays NULL: RPAD of NULL pads to nothing.
        const QStringList nulos { "<NULL>", "<NULL>", "<NULL>", "<NULL>" };
        QTest::newRow("NULL constant") << "C" << QVariant() << QVariant() << QVariant(5) << TipoCampo::Texto
                                       << QVariant() << nulos;
        QTest::newRow("NULL number") << "V" << QVariant("PESO") << QVariant("990D00") << QVariant(5)
                                     << TipoCampo::Numerico << QVariant(QMetaType(QMetaType::Double)) << nulos;
        QTest::newRow("number without model")
            << "V" << QVariant("PESO") << QVariant() << QVariant(5) << TipoCampo::Numerico << QVariant(2.5) << nulos;
        QTest::newRow("NULL date") << "V" << QVariant("DATA") << QVariant("DD") << QVariant(5) << TipoCampo::Data
                                   << QVariant(QString()) << nulos;
        QTest::newRow("blank text") << "V" << QVariant("PRODUTO") << QVariant() << QVariant(3) << TipoCampo::Texto
                                    << QVariant("    ") << QStringList { "   ", "<NULL>", "    ", "<NULL>" };
    }
    void celulas()
    {
        QFETCH(QString, tipo);
        QFETCH(QVariant, conteudo);
        QFETCH(QVariant, formato);
        QFETCH(QVariant, tamanho);
        QFETCH(TipoCampo, tipoColuna);
        QFETCH(QVariant, valor);
        QFETCH(QStringList, esperados);

        const QList<QPair<int, int>> casos { { 1, 0 }, { 1, 1 }, { 0, 0 }, { 0, 1 } };
        for (qsizetype i = 0; i < casos.size(); ++i) {
            const CampoLayout campo { tipo, conteudo, formato, tamanho, 1, casos[i].first, casos[i].second };
            QCOMPARE(mostrar(MontarColunaCampo(campo, { tipoColuna, valor })), esperados[i]);
        }
    }

    void celulasRecusadas()
    {
        // A fixed record's field without a width: the statement had no width to pad to.
        QVERIFY_THROWS_EXCEPTION(Error, MontarColunaCampo(constante("^FS", 1, 1), {}));
        // An element the model does not know.
        QVERIFY_THROWS_EXCEPTION(
            Error, MontarColunaCampo(campo("V", "PESO", 1, 0, 0, {}, "99X9"), { TipoCampo::Numerico, 2.5 }));
        // A fixed record whose blanks are removed needs no width.
        QCOMPARE(mostrar(MontarColunaCampo(campo("C", " a ", 1, 1, 1), {})), QStringLiteral("a"));
    }

    void nomesEChaves()
    {
        QCOMPARE(nomeColuna(campo("V", "PESO", 12, 0, 0)), QStringLiteral("X12"));
        QCOMPARE(nomeColuna(campo("U", "NOME", 3, 0, 0)), QStringLiteral("X3UNICODE"));
        QCOMPARE(nomeColuna(constante("^XA", 3, 0)), QStringLiteral("X3"));
        QCOMPARE(nomesResultado({ "X1", "X1", "X2", "X1", "X2UNICODE", "X2" }),
            (QStringList { "X1", "X1_1", "X2", "X1_2", "X2UNICODE", "X2_1" }));
        QCOMPARE(chaveRegistro(QStringLiteral("X1_2")), QStringLiteral("X1"));
        QCOMPARE(chaveRegistro(QStringLiteral("X10")), QStringLiteral("X10"));
        QCOMPARE(chaveRegistro(QStringLiteral("X2UNICODE")), QStringLiteral("X2UNICODE"));
    }

    // A layout of four records over two data rows: two groups of lines, each line once, a fixed record's padded
    // last field trimmed off its line.
    void duasLinhasArquivo()
    {
        const QList<CampoLayout> campos {
            constante("^XA", 1, 0),
            constante("^FD", 2, 1, 3),
            campo("V", "produto", 2, 1, 0, 10),
            campo("V", "PESO", 2, 1, 0, 8, "990D000"),
            constante("^FS", 2, 1, 3),
            constante("^FO", 3, 1, 3),
            campo("V", "LOTE", 3, 1, 0, 10),
            campo("V", "FOTO", 3, 1, 0, 10), // a blob: gives no column
            constante("^XZ", 4, 0),
        };
        const ColunasDados dados({ "PRODUTO", "PESO", "LOTE", "FOTO" },
            { TipoCampo::Texto, TipoCampo::Numerico, TipoCampo::Texto, TipoCampo::Outro });
        const ColunasEtiqueta colunas(campos, dados);
        QVERIFY(!colunas.impressaoDireta());
        QCOMPARE(colunas.nomes(), (QStringList { "X1", "X2", "X2_1", "X2_2", "X2_3", "X3", "X3_1", "X4" }));

        const auto linhas = [&](const QString &produto, const QVariant &peso) {
            return linhasArquivo(colunas.linha(linhaDados({ { "PRODUTO", produto }, { "PESO", peso },
                { "LOTE", QStringLiteral("L7") }, { "FOTO", QByteArray("\x89PNG") } })));
        };
        QCOMPARE(linhas(QStringLiteral("Picanha"), 12.5),
            (QStringList { "", "^XA", "^FDPicanha   12,500  ^FS", "^FOL7", "^XZ" }));
        QCOMPARE(linhas(QStringLiteral("Peça"), QStringLiteral("8")),
            (QStringList { "", "^XA", "^FDPeça      8,000   ^FS", "^FOL7", "^XZ" }));
        // A NULL in a fixed record pads to nothing: the fields after it move left.
        QCOMPARE(linhas(QString(), 1), (QStringList { "", "^XA", "^FD1,000   ^FS", "^FOL7", "^XZ" }));
    }

    void linhasAparadas()
    {
        // Blanks and control characters go at both ends of a line, never inside it.
        const QList<CelulaEtiqueta> linha { { "X1", QStringLiteral("\t ^FO1") }, { "X1_1", std::nullopt },
            { "X1_2", QStringLiteral(" A  B \r") }, { "X2", QStringLiteral("   ") } };
        QCOMPARE(linhasArquivo(linha), (QStringList { "", "^FO1 A  B", "" }));
    }

    void semColunas()
    {
        // No field gives a column: the statement selected one NULL column per data row.
        const ColunasEtiqueta colunas({ campo("V", "FOTO", 1, 0, 0) }, ColunasDados({ "FOTO" }, { TipoCampo::Outro }));
        QCOMPARE(colunas.nomes(), QStringList { "LINHA" });
        QCOMPARE(linhasArquivo(colunas.linha(linhaDados({ { "FOTO", QByteArray("x") } }))), (QStringList { "", "" }));
    }

    void textoDiretoUnicode()
    {
        const QList<CampoLayout> campos {
            constante("^XA^CI28^FO10,10^FD", 1, 0),
            campo("U", "NOME_HEX", 1, 0, 1),
            constante("^FS", 1, 0),
            campo("V", "PESO", 2, 0, 1, {}, "FM990D00"),
            constante("^XZ", 3, 0),
        };
        const ColunasEtiqueta colunas(
            campos, ColunasDados({ "nome_hex", "peso" }, { TipoCampo::Texto, TipoCampo::Numerico }));
        QVERIFY(colunas.impressaoDireta());
        QCOMPARE(colunas.nomes(), (QStringList { "X1", "X1UNICODE", "X1_1", "X2", "X3" }));
        // "Pé" as UTF-16 little-endian hexadecimal pairs, trimmed first: a leading blank would end the conversion.
        const QList<CelulaEtiqueta> linha
            = colunas.linha(linhaDados({ { "nome_hex", QStringLiteral(" 5000E900 ") }, { "peso", 1.5 } }));
        QCOMPARE(textoDireto(linha), QStringLiteral("^XA^CI28^FO10,10^FDPé^FS1,50^XZ"));
    }

    void colunaInexistente()
    {
        const ColunasDados dados({ "PESO" }, { TipoCampo::Numerico });
        try {
            ColunasEtiqueta({ constante("^XA", 1, 0), campo("V", "PESO_LIQUIDO", 1, 0, 0) }, dados);
            QFAIL("a field naming a missing column was accepted");
        } catch (const Error &erro) {
            QCOMPARE(erro.message(), QStringLiteral("Campo PESO_LIQUIDO não encontrado."));
        }
        // Also a "U" field whose column is missing, and a column field without CONTEUDO.
        QVERIFY_THROWS_EXCEPTION(Error, ColunasEtiqueta({ campo("U", "NOME", 1, 0, 0) }, dados));
        QVERIFY_THROWS_EXCEPTION(Error, ColunasEtiqueta({ campo("V", QVariant(), 1, 0, 0) }, dados));
    }
};

QTEST_GUILESS_MAIN(TestMontarColunaCampo)
#include "tst_MontarColunaCampo.moc"
