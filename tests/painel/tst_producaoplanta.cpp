// The day's production as the page shows it, and its figures for Prometheus, from rows given by hand.

#include "MetricasPainel.h"
#include "ProducaoPlanta.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTest>

using namespace korva::painel;

namespace {

const QDate dia(2026, 3, 10);

RegistroProducao caixa(qint64 id, qint64 linha, const QTime &hora, const QString &numero = {})
{
    RegistroProducao r;
    r.id = id;
    r.linha = linha;
    r.quando = QDateTime(dia, hora);
    r.gravada = true;
    r.mensagem = QStringLiteral("Gerado Lote Entrada");
    r.numeroCaixa = numero.isEmpty() ? QString::number(id) : numero;
    r.peso = 12.5;
    r.ordem = 101;
    return r;
}

RegistroProducao recusa(qint64 id, qint64 linha, const QTime &hora, int codigo, const QString &mensagem)
{
    RegistroProducao r;
    r.id = id;
    r.linha = linha;
    r.quando = QDateTime(dia, hora);
    r.codigo = codigo;
    r.mensagem = mensagem;
    return r;
}

QJsonObject linhaDo(const QJsonObject &retrato, qint64 id)
{
    for (const QJsonValue &linha : retrato.value(QStringLiteral("linhas")).toArray())
        if (linha[QStringLiteral("id")].toInteger() == id)
            return linha.toObject();
    return {};
}

// name{label="value",...} number, with the escapes the format allows inside values
const QString padraoAmostra = QStringLiteral("^[a-z_]+(\\{([a-z]+=\"([^\"\\\\]|\\\\.)*\",?)+\\})? (NaN|-?[0-9.e+]+)$");

} // namespace

class TestProducaoPlanta : public QObject
{
    Q_OBJECT

private slots:
    // Rows come in any order and some twice (a review reads the last minutes again): each counts once, in its
    // 5-minute slot, and the last boxes are the newest ones, newest first, however they arrived.
    void cadaLinhaContadaUmaVez()
    {
        ProducaoPlanta producao(3, 120);
        producao.definirLinhas({ { 1, QStringLiteral("Linha 01") }, { 2, QStringLiteral("Linha 02") } });
        producao.iniciarDia(dia);
        QVERIFY(producao.acrescentar(caixa(12, 1, QTime(8, 4, 59))));
        QVERIFY(producao.acrescentar(caixa(10, 1, QTime(8, 0, 0))));
        QVERIFY(producao.acrescentar(caixa(11, 1, QTime(8, 5, 0))));
        QVERIFY(producao.acrescentar(caixa(13, 1, QTime(8, 6, 0))));
        QVERIFY(!producao.acrescentar(caixa(11, 1, QTime(8, 5, 0))));
        RegistroProducao ontem = caixa(14, 1, QTime(23, 0));
        ontem.quando = ontem.quando.addDays(-1);
        QVERIFY(!producao.acrescentar(ontem));

        const QJsonObject linha = linhaDo(producao.retrato(QDateTime(dia, QTime(8, 7))), 1);
        QCOMPARE(linha[QStringLiteral("caixasHoje")].toInt(), 4);
        const QJsonArray faixas = linha[QStringLiteral("porCincoMinutos")].toArray();
        QCOMPARE(faixas.size(), ProducaoPlanta::faixas);
        QCOMPARE(faixas[96].toInt(), 2); // 08:00 to 08:04:59
        QCOMPARE(faixas[97].toInt(), 2); // 08:05 to 08:09:59
        QStringList numeros;
        for (const QJsonValue &c : linha[QStringLiteral("ultimasCaixas")].toArray())
            numeros << c[QStringLiteral("numero")].toString();
        QCOMPARE(numeros, QStringList({ QStringLiteral("13"), QStringLiteral("11"), QStringLiteral("12") }));
        QCOMPARE(linhaDo(producao.retrato(QDateTime(dia, QTime(8, 7))), 2)[QStringLiteral("caixasHoje")].toInt(), 0);
    }

    // Running means an outcome within the stop time; the last hour slides with the server's clock.
    void produzindoEUltimaHora_data()
    {
        QTest::addColumn<QTime>("agora");
        QTest::addColumn<bool>("produzindo");
        QTest::addColumn<int>("ultimaHora");
        QTest::newRow("just after") << QTime(9, 1) << true << 2;
        QTest::newRow("at the stop time") << QTime(9, 2) << true << 2;
        QTest::newRow("past it") << QTime(9, 2, 1) << false << 2;
        QTest::newRow("an hour on") << QTime(9, 30, 30) << false << 1;
        QTest::newRow("hours on") << QTime(11, 0) << false << 0;
    }
    void produzindoEUltimaHora()
    {
        QFETCH(QTime, agora);
        QFETCH(bool, produzindo);
        QFETCH(int, ultimaHora);
        ProducaoPlanta producao(8, 120);
        producao.definirLinhas({ { 1, QStringLiteral("Linha 01") } });
        producao.iniciarDia(dia);
        producao.acrescentar(caixa(1, 1, QTime(8, 30)));
        producao.acrescentar(caixa(2, 1, QTime(9, 0)));
        const QJsonObject linha = linhaDo(producao.retrato(QDateTime(dia, agora)), 1);
        QCOMPARE(linha[QStringLiteral("produzindo")].toBool(), produzindo);
        QCOMPARE(linha[QStringLiteral("caixasUltimaHora")].toInt(), ultimaHora);
    }

    // Refusals by code with the catalogue's words; a code the catalogue does not list keeps the row's own text.
    // Refused boxes make cycles but are not boxes.
    void recusasPorCodigo()
    {
        ProducaoPlanta producao;
        producao.definirLinhas({ { 3, QStringLiteral("Linha 03") } });
        producao.iniciarDia(dia);
        producao.acrescentar(recusa(1, 3, QTime(7, 0), 5, QStringLiteral("ERROR_0005: qualquer")));
        producao.acrescentar(recusa(2, 3, QTime(7, 1), 5, QStringLiteral("ERROR_0005: qualquer")));
        producao.acrescentar(recusa(3, 3, QTime(7, 2), 24, QStringLiteral("ERROR_0024: Timeout do leitor")));
        producao.acrescentar(recusa(4, 3, QTime(7, 3), 77, QStringLiteral("ERROR_0077: Novo código da esteira")));
        const QJsonObject linha = linhaDo(producao.retrato(QDateTime(dia, QTime(7, 4))), 3);
        QCOMPARE(linha[QStringLiteral("caixasHoje")].toInt(), 0);
        QCOMPARE(linha[QStringLiteral("recusasHoje")].toInt(), 4);
        const QJsonArray recusas = linha[QStringLiteral("recusas")].toArray();
        QCOMPARE(recusas.size(), 3);
        QCOMPARE(recusas[0][QStringLiteral("codigo")].toString(), QStringLiteral("0005"));
        QCOMPARE(recusas[0][QStringLiteral("quantidade")].toInt(), 2);
        QCOMPARE(recusas[0][QStringLiteral("texto")].toString(),
            QStringLiteral("Código com etiqueta de caixa gerada (Caixa já utilizada)"));
        QCOMPARE(recusas[1][QStringLiteral("texto")].toString(), QStringLiteral("Timeout do leitor (ERRO1) Torfresma"));
        QCOMPARE(recusas[2][QStringLiteral("texto")].toString(), QStringLiteral("Novo código da esteira"));
        QCOMPARE(producao.ciclos(3, QDateTime(dia, QTime(7, 4))).segundos.size(), 3);
    }

    // A new day starts from zero but keeps each line's last boxes, so a morning screen is not blank.
    void novoDiaGuardaUltimasCaixas()
    {
        ProducaoPlanta producao;
        producao.definirLinhas({ { 1, QStringLiteral("Linha 01") } });
        producao.iniciarDia(dia);
        producao.acrescentar(caixa(1, 1, QTime(23, 59)));
        producao.iniciarDia(dia.addDays(1));
        const QJsonObject linha = linhaDo(producao.retrato(QDateTime(dia.addDays(1), QTime(0, 5))), 1);
        QCOMPARE(linha[QStringLiteral("caixasHoje")].toInt(), 0);
        QCOMPARE(linha[QStringLiteral("ultimasCaixas")].toArray().size(), 1);
        QVERIFY(!linha[QStringLiteral("ultimaSaida")].toString().isEmpty());
    }

    // Cycles: gaps between outcomes in the last hour, stops left out; nearest-rank quantiles; in the metrics a
    // summary per line, NaN quantiles for a line without cycles, label values escaped.
    void ciclosEMetricas()
    {
        ProducaoPlanta producao(8, 60);
        producao.definirLinhas({ { 1, QStringLiteral("Linha \"01\"\\A") }, { 2, QStringLiteral("Linha 02") } });
        producao.iniciarDia(dia);
        QTime hora(10, 0);
        qint64 id = 0;
        // 99 cycles of 5 s, one of 30 s, then a 10-minute stop (not a cycle) and one more of 5 s.
        for (int i = 0; i < 100; ++i) {
            producao.acrescentar(caixa(++id, 1, hora));
            hora = hora.addSecs(i == 50 ? 30 : 5);
        }
        producao.acrescentar(caixa(++id, 1, hora));
        hora = hora.addSecs(600);
        producao.acrescentar(caixa(++id, 1, hora));
        producao.acrescentar(caixa(++id, 1, hora.addSecs(5)));
        producao.acrescentar(recusa(++id, 1, hora.addSecs(6), 8, QStringLiteral("ERROR_0008: Peso abaixo")));
        const QDateTime agora(dia, hora.addSecs(10));

        const Ciclos c = producao.ciclos(1, agora);
        QCOMPARE(c.segundos.size(), 102);
        QCOMPARE(c.quantil(0.5), 5.0);
        QCOMPARE(c.quantil(0.99), 5.0);
        QCOMPARE(c.segundos.last(), 30.0);
        QCOMPARE(c.quantil(1.0), 30.0);

        const QString texto = metricasPainel(producao, agora);
        QVERIFY2(
            texto.contains(QStringLiteral("korva_caixas_total{linha=\"1\",descricao=\"Linha \\\"01\\\"\\\\A\"} 103\n")),
            qPrintable(texto));
        QVERIFY(texto.contains(QStringLiteral("korva_recusas_total{linha=\"1\",codigo=\"0008\"} 1\n")));
        QVERIFY(texto.contains(QStringLiteral("korva_ciclo_segundos{linha=\"1\",quantile=\"0.5\"} 5\n")));
        QVERIFY(texto.contains(QStringLiteral("korva_ciclo_segundos_count{linha=\"1\"} 102\n")));
        QVERIFY(texto.contains(QStringLiteral("korva_ciclo_segundos{linha=\"2\",quantile=\"0.99\"} NaN\n")));
        QVERIFY(texto.contains(QStringLiteral("korva_ciclo_segundos_count{linha=\"2\"} 0\n")));
        // Every sample line is a name, optional labels and a number: what a scraper parses.
        static const QRegularExpression amostra(padraoAmostra);
        for (const QString &linha : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            QVERIFY2(linha.startsWith(QLatin1Char('#')) || amostra.match(linha).hasMatch(), qPrintable(linha));
    }
};

QTEST_GUILESS_MAIN(TestProducaoPlanta)
#include "tst_producaoplanta.moc"
