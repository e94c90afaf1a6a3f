// The kind of a data column and the value-as-text rule on a real plant of each engine: the same columns give the
// same kinds and the same printed text on SQLite (which hands dates and big integers back as text) and PostgreSQL.

#include "ColunasDados.h"
#include "LinhasEtiqueta.h"
#include "Query.h"
#include "TestPlant.h"
#include "ValorComoTexto.h"

#include <QTest>

using namespace korva;
using namespace korva::labels;

Q_DECLARE_METATYPE(korva::labels::TipoCampo)

class TestTipoCampo : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> plant;

    void run(const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
    {
        db::Query query(plant->db);
        query << sql;
        for (const auto &[name, value] : values)
            query.bind(name, value);
        query.exec();
    }

private slots:
    void initTestCase_data() { test::addEngineRows(); }
    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        run(QStringLiteral("INSERT INTO korva.clausula_in (chave, numero, data, caracter) VALUES (7, :n, :d, :c)"),
            { { "n", 2.345 }, { "d", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)) },
                { "c", QStringLiteral("Peça") } });
        run(QStringLiteral("INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao) VALUES (123456789012, 'x')"));
    }
    void cleanup() { plant.reset(); }

    void mesmosTiposEmAmbos()
    {
        db::Query dados(plant->db);
        dados << "SELECT c.chave, c.numero, c.data, c.caracter, c.numero * 2 AS dobro,"
              << "       l.id_layout_exp, l.data_utilizacao, l.ativo"
              << "  FROM korva.clausula_in c, korva_ven.layout_exp l WHERE c.chave = :chave";
        dados.bind("chave", 7).exec();
        const ColunasDados colunas = ColunasDados::daConsulta(dados);
        const QList<TipoCampo> esperados { TipoCampo::Numerico, TipoCampo::Numerico, TipoCampo::Data, TipoCampo::Texto,
            TipoCampo::Numerico, TipoCampo::Numerico, TipoCampo::Data, TipoCampo::Numerico };
        QCOMPARE(colunas.quantidade(), esperados.size());
        for (qsizetype i = 0; i < esperados.size(); ++i)
            QVERIFY2(colunas.tipo(i) == esperados[i], qPrintable(colunas.nome(i)));
        QVERIFY(dados.next());
        const QSqlRecord linha = dados.record();

        // The same text through the layout fields, whatever type each engine handed the values back in.
        const auto campo = [](const char *coluna, const char *formato) {
            return CampoLayout { QStringLiteral("V"), QString::fromLatin1(coluna), QString::fromLatin1(formato), {}, 1,
                0, 1 };
        };
        const auto separador = CampoLayout { QStringLiteral("C"), QStringLiteral("|"), {}, {}, 1, 0, 0 };
        const ColunasEtiqueta etiqueta(
            { campo("CHAVE", "000"), separador, campo("NUMERO", "9G990D99"), separador,
                campo("DATA", "DD/MM/YYYY HH24:MI"), separador, campo("CARACTER", ""), separador,
                campo("DOBRO", "FM0D00"), separador, campo("ID_LAYOUT_EXP", "FM999G999G999G999"), separador,
                campo("DATA_UTILIZACAO", "DD/MM/YY") },
            colunas);
        QCOMPARE(linhasArquivo(etiqueta.linha(linha)),
            (QStringList { "", "007|2,35|05/03/2024 14:07|Peça|4,69|123.456.789.012|" }));

        // And the same value as text.
        QStringList textos;
        for (qsizetype i = 0; i < colunas.quantidade(); ++i)
            textos.append(valorComoTexto(colunas.valor(linha, i)));
        QCOMPARE(
            textos, (QStringList { "7", "2,345", "05/03/2024 14:07:09", "Peça", "4,69", "123456789012", "", "1" }));
    }
};

QTEST_GUILESS_MAIN(TestTipoCampo)
#include "tst_TipoCampo.moc"
