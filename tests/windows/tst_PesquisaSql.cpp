// The search statements: what a column name and a typed text can and cannot do to them.

#include "Error.h"
#include "PesquisaSql.h"

#include <QTest>

using namespace korva::PesquisaSql;

// colunas is the list every column name is checked against; its entries differ in case ("CODIGO"
// and "descricao"), so the tests below can show that the match is exact.
class TstPesquisaSql : public QObject
{
    Q_OBJECT

    const QStringList colunas { QStringLiteral("CODIGO"), QStringLiteral("descricao") };

private slots:
    void envolverEMarcas()
    {
        // envolver wraps the caller's statement as a subquery aliased pesquisa. It then adds two
        // marker comments, and each later step writes its line right after its marker.
        QStringList sql = envolver(QStringLiteral("SELECT a FROM t"));
        QCOMPARE(sql,
            (QStringList { "SELECT * FROM (", "SELECT a FROM t", ") pesquisa", "/* Clausula WHERE */",
                "/* Clausula ORDER BY */" }));
        // comCondicoes joins the conditions with AND on one line after the WHERE marker, so {"x =
        // 1", "y = 0"} gives "WHERE x = 1 AND y = 0".
        sql = comCondicoes(sql, { QStringLiteral("x = 1"), QStringLiteral("y = 0") });
        sql = comOrdem(sql, QStringLiteral("\"CODIGO\""));
        // mid(3) skips the three wrapping lines and compares only the marker section.
        QCOMPARE(sql.mid(3),
            (QStringList {
                "/* Clausula WHERE */", "WHERE x = 1 AND y = 0", "/* Clausula ORDER BY */", "ORDER BY \"CODIGO\"" }));
        // A new search replaces the old condition and keeps the order; a new order replaces the old one.
        sql = comOrdem(comCondicoes(sql, {}), QStringLiteral("\"descricao\""));
        // An empty condition list leaves the WHERE marker with no line after it; the ORDER BY line
        // shows only the newest order.
        QCOMPARE(
            sql.mid(3), (QStringList { "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"descricao\"" }));
    }

    void condicoes_data()
    {
        // Operador and Caixa travel through the data table as int and are cast back in condicoes.
        QTest::addColumn<int>("operador");
        QTest::addColumn<int>("caixa");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("valor");

        // Each LIKE operator casts the column to VARCHAR(4000) and adds the wildcard to the value:
        // Contendo puts % on both sides, Iniciado at the end, Finalizado at the start. Maiusculas
        // and Minusculas wrap both sides in UPPER or LOWER.
        QTest::newRow("contendo, upper") << int(Operador::Contendo) << int(Caixa::Maiusculas)
                                         << "UPPER(CAST(\"descricao\" AS VARCHAR(4000))) LIKE UPPER(:valor_pesquisa)"
                                         << "%suíno%";
        QTest::newRow("iniciado, lower") << int(Operador::Iniciado) << int(Caixa::Minusculas)
                                         << "LOWER(CAST(\"descricao\" AS VARCHAR(4000))) LIKE LOWER(:valor_pesquisa)"
                                         << "suíno%";
        QTest::newRow("finalizado, as typed") << int(Operador::Finalizado) << int(Caixa::Identico)
                                              << "CAST(\"descricao\" AS VARCHAR(4000)) LIKE :valor_pesquisa"
                                              << "%suíno";
        // Igual with Identico is the one row without CAST: the column is compared with its own
        // type.
        QTest::newRow("equal, as typed keeps the type")
            << int(Operador::Igual) << int(Caixa::Identico) << "\"descricao\" = :valor_pesquisa"
            << "suíno";
        QTest::newRow("different, upper") << int(Operador::Diferente) << int(Caixa::Maiusculas)
                                          << "UPPER(CAST(\"descricao\" AS VARCHAR(4000))) <> UPPER(:valor_pesquisa)"
                                          << "suíno";
    }
    void condicoes()
    {
        QFETCH(int, operador);
        QFETCH(int, caixa);
        QFETCH(QString, texto);
        QFETCH(QString, valor);
        // The typed "  suíno " has spaces on both ends; every expected valor shows it trimmed
        // before any wildcard is added, e.g. Iniciado gives "suíno%".
        const Condicao c = condicao(
            QStringLiteral("descricao"), colunas, Operador(operador), Caixa(caixa), QStringLiteral("  suíno "));
        QCOMPARE(c.texto, texto);
        QCOMPARE(c.valor.toString(), valor);
    }

    // The typed text never reaches the statement; a column must be one of the result's, exactly.
    void nadaDoUsuarioNoTexto()
    {
        const QString hostil = QStringLiteral("x'); DROP TABLE t; --");
        // The hostile text must show up only in valor, the value bound to :valor_pesquisa, and
        // never in the statement text.
        const Condicao c = condicao(QStringLiteral("CODIGO"), colunas, Operador::Igual, Caixa::Identico, hostil);
        QVERIFY(!c.texto.contains(QLatin1String("DROP")));
        QCOMPARE(c.valor.toString(), hostil.trimmed());
        // Each of these fails: "codigo" differs from "CODIGO" only by case; the quoted one tries
        // to close the identifier; ROWID and the empty name are not in colunas.
        for (const char *coluna : { "codigo", "CODIGO\" = 1 OR \"CODIGO", "ROWID", "" })
            QVERIFY_THROWS_EXCEPTION(korva::Error, colunaVerificada(QString::fromUtf8(coluna), colunas));
    }

    void operadores()
    {
        // Each of the nine operators must map to its name and back to itself.
        for (Operador o : { Operador::Iniciado, Operador::Finalizado, Operador::Contendo, Operador::Igual,
                 Operador::Menor, Operador::MenorIgual, Operador::Maior, Operador::MaiorIgual, Operador::Diferente })
            QCOMPARE(operadorDe(nome(o)), o);
        // "LIKE" is not an operator name, so operadorDe throws.
        QVERIFY_THROWS_EXCEPTION(korva::Error, operadorDe(QStringLiteral("LIKE")));
    }

    void ordenarPorTitulo_data()
    {
        QTest::addColumn<QString>("antes");
        QTest::addColumn<QString>("depois");
        // ordenarPorTitulo adds "order by <column> ASC" and a marker comment. As the second row
        // shows, WHERE comes back lower-cased while the :WordSearch parameter keeps its case.
        QTest::newRow("no where, no order") << "select a, b from t"
                                            << "select a, b from t order by \"a\" ASC /* ORDER ASC */";
        QTest::newRow("where kept, parameters too")
            << "select a from t WHERE upper(b) like :WordSearch"
            << "select a from t where upper(b) like :WordSearch order by \"a\" ASC /* ORDER ASC */";
        // When the same column is already the order, the direction and its marker flip.
        QTest::newRow("ascending becomes descending")
            << "select a from t where x = 1 order by \"a\" ASC /* ORDER ASC */"
            << "select a from t where x = 1 order by \"a\" DESC /* ORDER DESC */";
        QTest::newRow("descending becomes ascending") << "select a from t order by \"a\" DESC /* ORDER DESC */"
                                                      << "select a from t order by \"a\" ASC /* ORDER ASC */";
        // An order on another column is found whatever its case ("Order By") and is replaced,
        // starting ascending again.
        QTest::newRow("another column starts ascending") << "select a from t Order By \"b\" ASC /* ORDER ASC */"
                                                         << "select a from t order by \"a\" ASC /* ORDER ASC */";
    }
    void ordenarPorTitulo()
    {
        QFETCH(QString, antes);
        QFETCH(QString, depois);
        // The column is passed already quoted and is written into the order as given.
        QCOMPARE(korva::PesquisaSql::ordenarPorTitulo(antes, QStringLiteral("\"a\"")), depois);
    }
};

QTEST_MAIN(TstPesquisaSql)
#include "tst_PesquisaSql.moc"
