// The original server's format models and text functions, as the plant's stored layouts were written for them:
// the text each model gives must be the one the labels always printed, on every engine.

#include "Error.h"
#include "FuncoesServidor.h"

#include <QTest>

using namespace korva;
using namespace korva::labels;

namespace {

// NULL shows as "<NULL>" in the tables below.
QString mostrar(const TextoServidor &texto)
{
    return texto ? *texto : QStringLiteral("<NULL>");
}

} // namespace

class TestFormatosServidor : public QObject
{
    Q_OBJECT

private slots:
    void numero_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("esperado");

        // Rounding on the decimal value: as doubles these are 2.34499... and 1.00499..., which PostgreSQL's
        // to_char rounds down (" 2.35" only by luck, " 1.00").
        QTest::newRow("2.345 double") << QVariant(2.345) << "9D99"
                                      << " 2,35";
        QTest::newRow("1.005 double") << QVariant(1.005) << "9D99"
                                      << " 1,01";
        QTest::newRow("1.005 decimal text") << QVariant(QStringLiteral("1.005")) << "9D99"
                                            << " 1,01";
        QTest::newRow("half away from zero") << QVariant(-2.5) << "9"
                                             << "-3";
        QTest::newRow("1e-7 double") << QVariant(1e-7) << "9D99"
                                     << "  ,00";

        // The sign's place: a blank for a positive number, kept without FM.
        QTest::newRow("sign blank") << QVariant(5) << "999"
                                    << "   5";
        QTest::newRow("minus beside the digits") << QVariant(-5) << "999"
                                                 << "  -5";
        QTest::newRow("minus before the decimal") << QVariant(-0.2) << "99D99"
                                                  << "  -,20";
        QTest::newRow("negative rounded to zero") << QVariant(-0.001) << "0D00"
                                                  << "-0,00";
        QTest::newRow("S leading positive") << QVariant(12) << "S9999"
                                            << "  +12";
        QTest::newRow("S leading negative") << QVariant(-12) << "S9999"
                                            << "  -12";
        QTest::newRow("S trailing") << QVariant(12) << "9999S"
                                    << "  12+";
        QTest::newRow("S trailing negative") << QVariant(qlonglong(-1234567890)) << "9999999999S"
                                             << "1234567890-";
        QTest::newRow("MI positive") << QVariant(12) << "9999MI"
                                     << "  12 ";
        QTest::newRow("MI negative") << QVariant(-12) << "9999MI"
                                     << "  12-";
        QTest::newRow("PR positive") << QVariant(12) << "9999PR"
                                     << "   12 ";
        QTest::newRow("PR negative") << QVariant(-12) << "9999PR"
                                     << "  <12>";

        // D and G print the numeric characters ",."; the point and the comma print themselves.
        QTest::newRow("D and G") << QVariant(1234.5) << "9G999D99"
                                 << " 1.234,50";
        QTest::newRow("literal comma and point") << QVariant(1234.5) << "9,999.99"
                                                 << " 1,234.50";
        QTest::newRow("G before no digit") << QVariant(12) << "9G999"
                                           << "    12";
        QTest::newRow("FM groups") << QVariant(1234567.891) << "FM9G999G999D99"
                                   << "1.234.567,89";
        QTest::newRow("lower-case elements") << QVariant(1234.5) << "fm9g999d00"
                                             << "1.234,50";
        QTest::newRow("big integer") << QVariant(qlonglong(123456789012)) << "999999999999"
                                     << " 123456789012";

        // Zeros: 0 places zero-fill; a zero value still shows its integer zero.
        QTest::newRow("leading 0") << QVariant(12) << "0999"
                                   << " 0012";
        QTest::newRow("zero 9999") << QVariant(0) << "9999"
                                   << "    0";
        QTest::newRow("zero 99D99") << QVariant(0) << "99D99"
                                    << "   ,00";
        QTest::newRow("half 9D99") << QVariant(0.5) << "9D99"
                                   << "  ,50";
        QTest::newRow("half 0D99") << QVariant(0.5) << "0D99"
                                   << " 0,50";

        // FM: no padding, and no trailing zero that only a 9 asked for.
        QTest::newRow("FM zero") << QVariant(0) << "FM99D99"
                                 << "0,";
        QTest::newRow("FM whole") << QVariant(13) << "FM99D99"
                                  << "13,";
        QTest::newRow("FM keeps 0 places") << QVariant(1) << "FM990D90"
                                           << "1,00";
        QTest::newRow("FM 999.009 a") << QVariant(123.45) << "FM999.009"
                                      << "123.45";
        QTest::newRow("FM 999.009 b") << QVariant(123) << "FM999.009"
                                      << "123.00";
        QTest::newRow("FM S") << QVariant(12) << "FMS9999"
                              << "+12";
        QTest::newRow("FM MI") << QVariant(12) << "FM9999MI"
                               << "12";

        // Overflow fills the whole width with "#" (PostgreSQL keeps the punctuation: " ##.##", and one "#" less
        // under FM).
        QTest::newRow("overflow") << QVariant(666.66) << "99D99"
                                  << "######";
        QTest::newRow("overflow by rounding") << QVariant(999.996) << "999D99"
                                              << "#######";
        QTest::newRow("overflow FM") << QVariant(1000) << "FM999"
                                     << "####";
        QTest::newRow("overflow PR") << QVariant(1000) << "999PR"
                                     << "#####";
        QTest::newRow("not a number") << QVariant(QStringLiteral("NaN")) << "9D99"
                                      << "#####";

        // NULL: a NULL or empty value or model gives NULL.
        QTest::newRow("NULL value") << QVariant() << "9D99"
                                    << "<NULL>";
        QTest::newRow("empty text value") << QVariant(QString("")) << "9D99"
                                          << "<NULL>";
        QTest::newRow("NULL model") << QVariant(5) << QString() << "<NULL>";
    }
    void numero()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, modelo);
        QFETCH(QString, esperado);
        QCOMPARE(mostrar(toCharNumero(valor, modelo.isNull() ? QVariant() : QVariant(modelo))), esperado);
    }

    void numeroRecusado_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("modelo");
        for (const char *modelo : { "9X99", "$999", "99D99D9", "9.99D", ",999", "9D9G9", "MI999", "S999MI", "99FM",
                 "B999", "9EEEE", "D", "9 9" })
            QTest::newRow(modelo) << QVariant(1) << QString::fromLatin1(modelo);
        QTest::newRow("text that is no number") << QVariant(QStringLiteral("12a")) << "999";
    }
    void numeroRecusado()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, modelo);
        QVERIFY_THROWS_EXCEPTION(Error, toCharNumero(valor, modelo));
    }

    void data_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("esperado");

        const QVariant terca(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        QTest::newRow("DD/MM/YYYY") << terca << "DD/MM/YYYY"
                                    << "05/03/2024";
        QTest::newRow("lower case") << terca << "dd/mm/yyyy hh24:mi:ss"
                                    << "05/03/2024 14:07:09";
        QTest::newRow("YY RR RRRR YYY Y") << terca << "YY RR RRRR YYY Y"
                                          << "24 24 2024 024 4";
        QTest::newRow("HH is 12-hour") << terca << "HH:MI HH12"
                                       << "02:07 02";
        QTest::newRow("midnight HH") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 30))) << "HH HH24"
                                     << "12 00";
        QTest::newRow("FM on for the rest") << terca << "FMDD/MM/YYYY"
                                            << "5/3/2024";
        QTest::newRow("FM toggles") << terca << "FMDD/FMMM/YYYY"
                                    << "5/03/2024";
        QTest::newRow("quoted text") << terca << "DD \"de\" YYYY"
                                     << "05 de 2024";
        QTest::newRow("quoted element letters") << terca << "\"DD\"DD"
                                                << "DD05";
        QTest::newRow("punctuation") << terca << "DD.MM-YYYY;HH24:MI,SS"
                                     << "05.03-2024;14:07,09";

        // Portuguese names, padded to the longest name without FM, in the element's letter case.
        QTest::newRow("MONTH") << terca << "DD MONTH YYYY"
                               << "05 MARÇO     2024";
        QTest::newRow("Month FM") << terca << "FMDD \"de\" Month \"de\" YYYY"
                                  << "5 de Março de 2024";
        QTest::newRow("month") << terca << "month|"
                               << "março    |";
        QTest::newRow("MON Mon mon") << terca << "MON Mon mon"
                                     << "MAR Mar mar";
        QTest::newRow("DAY") << terca << "DAY|"
                             << "TERÇA-FEIRA  |";
        QTest::newRow("Day FM") << terca << "FMDay"
                                << "Terça-Feira";
        QTest::newRow("DY Saturday") << QVariant(QDate(2024, 3, 9)) << "DY Dy"
                                     << "SÁB Sáb";
        QTest::newRow("February") << QVariant(QDate(2024, 2, 1)) << "Month|"
                                  << "Fevereiro|";

        // SQLite hands dates back as text.
        QTest::newRow("date as text") << QVariant(QStringLiteral("2024-03-05 14:07:09.000")) << "DD/MM/YY HH24"
                                      << "05/03/24 14";
        QTest::newRow("NULL value") << QVariant(QVariant(QMetaType(QMetaType::QDateTime))) << "DD"
                                    << "<NULL>";
        QTest::newRow("NULL model") << terca << QString() << "<NULL>";
    }
    void data()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, modelo);
        QFETCH(QString, esperado);
        QCOMPARE(mostrar(toCharData(valor, modelo.isNull() ? QVariant() : QVariant(modelo))), esperado);
    }

    void dataRecusada()
    {
        const QVariant momento(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        for (const char *modelo :
            { "DD/MM/YYYY AM", "Q", "D", "DDD", "WW", "DD \"de", "DD1", "YYYY-MM-DD\"T\"HH24:MI:SSXFF" })
            QVERIFY_THROWS_EXCEPTION(Error, toCharData(momento, QString::fromLatin1(modelo)));
        QVERIFY_THROWS_EXCEPTION(Error, toCharData(QStringLiteral("ontem"), QStringLiteral("DD")));
    }

    void textoRpadTrim()
    {
        const auto texto = [](const char *t) { return textoServidor(QString::fromUtf8(t)); };
        QCOMPARE(mostrar(rpad(texto("abc"), 5)), QStringLiteral("abc  "));
        QCOMPARE(mostrar(rpad(texto("abcdef"), 3)), QStringLiteral("abc"));
        QCOMPARE(mostrar(rpad(texto("abc"), 2.9)), QStringLiteral("ab"));
        QCOMPARE(mostrar(rpad(std::nullopt, 5)), QStringLiteral("<NULL>")); // NULL pads to nothing
        QCOMPARE(mostrar(rpad(texto(""), 5)), QStringLiteral("<NULL>"));
        QCOMPARE(mostrar(rpad(texto("abc"), QVariant())), QStringLiteral("<NULL>"));
        QCOMPARE(mostrar(rpad(texto("abc"), 0)), QStringLiteral("<NULL>"));
        QCOMPARE(mostrar(rpad(texto("abc"), -4)), QStringLiteral("<NULL>"));
        QCOMPARE(rpad(texto("a"), 100000)->size(), 4000); // the server's longest text
        QVERIFY_THROWS_EXCEPTION(Error, rpad(texto("abc"), QStringLiteral("dez")));

        QCOMPARE(mostrar(trim(texto("  a b  "))), QStringLiteral("a b"));
        QCOMPARE(mostrar(trim(texto("\ta\r "))), QStringLiteral("\ta\r")); // blanks only
        QCOMPARE(mostrar(trim(texto("    "))), QStringLiteral("<NULL>"));
        QCOMPARE(mostrar(trim(std::nullopt)), QStringLiteral("<NULL>"));
    }
};

QTEST_GUILESS_MAIN(TestFormatosServidor)
#include "tst_FormatosServidor.moc"
