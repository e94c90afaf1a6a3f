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
    // A missing text becomes "<NULL>", so data rows can expect NULL as an ordinary string; a
    // present text, even an empty one, is returned as it stands.
    return texto ? *texto : QStringLiteral("<NULL>");
}

} // namespace

// A QTest fixture: each private slot with a "_data" twin runs once per row that its twin adds,
// reading the row's columns through QFETCH under the same names.
class TestFormatosServidor : public QObject
{
    Q_OBJECT

private slots:
    // Each row holds a value, a format model and the text expected from toCharNumero, with
    // "<NULL>" meaning the call must give NULL.
    void numero_data()
    {
        // A QVariant, so rows can feed doubles, ints, qlonglong, decimal text and an invalid
        // QVariant for a NULL value.
        QTest::addColumn<QVariant>("valor");
        // A null QString here stands for a NULL model; numero turns it into an invalid QVariant
        // before the call.
        QTest::addColumn<QString>("modelo");
        QTest::addColumn<QString>("esperado");

        // Rounding on the decimal value: as doubles these are 2.34499... and 1.00499..., which PostgreSQL's
        // to_char rounds down (" 2.35" only by luck, " 1.00").
        QTest::newRow("2.345 double") << QVariant(2.345) << "9D99"
                                      << " 2,35";
        QTest::newRow("1.005 double") << QVariant(1.005) << "9D99"
                                      << " 1,01";
        // The same number as text must give the same result as the double row above, so text is
        // rounded as a decimal.
        QTest::newRow("1.005 decimal text") << QVariant(QStringLiteral("1.005")) << "9D99"
                                            << " 1,01";
        // -2.5 goes to -3, not to the even -2; the minus takes the sign place, so the width stays
        // two.
        QTest::newRow("half away from zero") << QVariant(-2.5) << "9"
                                             << "-3";
        // 1e-7 rounds to 0,00, and a 9 leaves the integer zero blank: sign blank, blank, ",00",
        // five characters.
        QTest::newRow("1e-7 double") << QVariant(1e-7) << "9D99"
                                     << "  ,00";

        // The sign's place: a blank for a positive number, kept without FM.
        QTest::newRow("sign blank") << QVariant(5) << "999"
                                    << "   5";
        // The minus moves right to sit beside the first printed digit, so the width is still four.
        QTest::newRow("minus beside the digits") << QVariant(-5) << "999"
                                                 << "  -5";
        // The integer zero under 9s prints nothing, so the minus lands right before the decimal
        // comma.
        QTest::newRow("minus before the decimal") << QVariant(-0.2) << "99D99"
                                                  << "  -,20";
        // The value rounds to zero but keeps its minus, and the 0 places force the integer zero.
        QTest::newRow("negative rounded to zero") << QVariant(-0.001) << "0D00"
                                                  << "-0,00";
        // S takes the sign place itself, so no extra blank is added: five characters for S9999.
        QTest::newRow("S leading positive") << QVariant(12) << "S9999"
                                            << "  +12";
        QTest::newRow("S leading negative") << QVariant(-12) << "S9999"
                                            << "  -12";
        // With the sign at the end there is no leading sign blank: four digit places plus S.
        QTest::newRow("S trailing") << QVariant(12) << "9999S"
                                    << "  12+";
        // All ten places are used, so nothing pads the left; qlonglong keeps the value outside
        // int.
        QTest::newRow("S trailing negative") << QVariant(qlonglong(-1234567890)) << "9999999999S"
                                             << "1234567890-";
        // MI writes a blank for a positive value, and no leading sign blank appears.
        QTest::newRow("MI positive") << QVariant(12) << "9999MI"
                                     << "  12 ";
        QTest::newRow("MI negative") << QVariant(-12) << "9999MI"
                                     << "  12-";
        // PR adds two places around the digits; a positive value fills both with blanks, six
        // characters in all.
        QTest::newRow("PR positive") << QVariant(12) << "9999PR"
                                     << "   12 ";
        QTest::newRow("PR negative") << QVariant(-12) << "9999PR"
                                     << "  <12>";

        // D and G print the numeric characters ",."; the point and the comma print themselves.
        QTest::newRow("D and G") << QVariant(1234.5) << "9G999D99"
                                 << " 1.234,50";
        // Unlike G and D, a written comma and point are copied as they are.
        QTest::newRow("literal comma and point") << QVariant(1234.5) << "9,999.99"
                                                 << " 1,234.50";
        // A G with no printed digit before it is blanked like the unused 9s: one sign place plus
        // five.
        QTest::newRow("G before no digit") << QVariant(12) << "9G999"
                                           << "    12";
        // FM drops all padding; 1234567.891 rounds to two places.
        QTest::newRow("FM groups") << QVariant(1234567.891) << "FM9G999G999D99"
                                   << "1.234.567,89";
        // Element letters are read without regard to case.
        QTest::newRow("lower-case elements") << QVariant(1234.5) << "fm9g999d00"
                                             << "1.234,50";
        QTest::newRow("big integer") << QVariant(qlonglong(123456789012)) << "999999999999"
                                     << " 123456789012";

        // Zeros: 0 places zero-fill; a zero value still shows its integer zero.
        QTest::newRow("leading 0") << QVariant(12) << "0999"
                                   << " 0012";
        // A zero value still prints the one zero in the last integer place.
        QTest::newRow("zero 9999") << QVariant(0) << "9999"
                                   << "    0";
        QTest::newRow("zero 99D99") << QVariant(0) << "99D99"
                                    << "   ,00";
        // With 9 the integer zero is blank; the next row's 0 place forces it to print.
        QTest::newRow("half 9D99") << QVariant(0.5) << "9D99"
                                   << "  ,50";
        QTest::newRow("half 0D99") << QVariant(0.5) << "0D99"
                                   << " 0,50";

        // FM: no padding, and no trailing zero that only a 9 asked for.
        QTest::newRow("FM zero") << QVariant(0) << "FM99D99"
                                 << "0,";
        // FM drops the fraction zeros that only 9s asked for but keeps the decimal comma.
        QTest::newRow("FM whole") << QVariant(13) << "FM99D99"
                                  << "13,";
        // Under FM, fraction places up to the last 0 are kept, so 1 gives "1,00".
        QTest::newRow("FM keeps 0 places") << QVariant(1) << "FM990D90"
                                           << "1,00";
        QTest::newRow("FM 999.009 a") << QVariant(123.45) << "FM999.009"
                                      << "123.45";
        // The 0 in "009" keeps two fraction places even for a whole 123, and the final 9 is
        // dropped.
        QTest::newRow("FM 999.009 b") << QVariant(123) << "FM999.009"
                                      << "123.00";
        // FM keeps the sign S writes for a positive value, but MI's positive blank below vanishes.
        QTest::newRow("FM S") << QVariant(12) << "FMS9999"
                              << "+12";
        QTest::newRow("FM MI") << QVariant(12) << "FM9999MI"
                               << "12";

        // Overflow fills the whole width with "#" (PostgreSQL keeps the punctuation: " ##.##", and one "#" less
        // under FM).
        QTest::newRow("overflow") << QVariant(666.66) << "99D99"
                                  << "######";
        // 999.996 rounds to 1000,00, which needs four integer places; the seven "#" are one sign
        // place, three digit places, D and two fraction places.
        QTest::newRow("overflow by rounding") << QVariant(999.996) << "999D99"
                                              << "#######";
        // Under FM the "#" fill still counts the sign place: four for three digit places.
        QTest::newRow("overflow FM") << QVariant(1000) << "FM999"
                                     << "####";
        // Three digit places plus PR's two places give five "#".
        QTest::newRow("overflow PR") << QVariant(1000) << "999PR"
                                     << "#####";
        // "NaN" as text is taken as a number that cannot be shown, so it fills with "#" instead of
        // being refused.
        QTest::newRow("not a number") << QVariant(QStringLiteral("NaN")) << "9D99"
                                      << "#####";

        // B blanks an integer part of zero, and a zero altogether.
        QTest::newRow("B zero") << QVariant(0) << "B9D99"
                                << "     ";
        // B overrides the 0 place, so the integer zero is blank here as well.
        QTest::newRow("B ignores 0 places") << QVariant(0.5) << "B0D99"
                                            << "  ,50";
        QTest::newRow("B non-zero") << QVariant(12.5) << "B999D9"
                                    << "  12,5";
        // FM removes B's blanks, and the zero then comes out as NULL rather than as empty text.
        QTest::newRow("B FM zero is NULL") << QVariant(0) << "FMB999"
                                           << "<NULL>";

        // V multiplies by ten per digit after it.
        QTest::newRow("V") << QVariant(12.345) << "999V99"
                           << "  1235";
        // -1.5 times ten is 15, with the minus in the sign place.
        QTest::newRow("V negative") << QVariant(-1.5) << "9V9"
                                    << "-15";
        // 10 times ten is 100, three digits for two places, so it overflows into three "#".
        QTest::newRow("V overflow") << QVariant(10) << "9V9"
                                    << "###";

        // EEEE: one digit before the decimal character, a signed exponent of at least two digits.
        QTest::newRow("EEEE") << QVariant(1234) << "9.9EEEE"
                              << " 1.2E+03";
        // Only one digit goes before the decimal character, so the second 9 turns into a blank.
        QTest::newRow("EEEE D") << QVariant(12345) << "99D99EEEE"
                                << "  1,23E+04";
        // 9.996 rounds to 10,0, so the mantissa carries and the exponent goes from 01 to 02.
        QTest::newRow("EEEE carries") << QVariant(99.96) << "9D9EEEE"
                                      << " 1,0E+02";
        QTest::newRow("EEEE small negative") << QVariant(-0.00012) << "9D99EEEE"
                                             << "-1,20E-04";
        QTest::newRow("EEEE zero") << QVariant(0) << "FM9D9EEEE"
                                   << "0,0E+00";
        // The exponent takes as many digits as it needs; two is only the minimum.
        QTest::newRow("EEEE three-digit exponent") << QVariant(1e200) << "9EEEE"
                                                   << " 1E+200";

        // X: hexadecimal of the rounded value, a blank for the sign; 0 fills, x writes lower case.
        QTest::newRow("X") << QVariant(255) << "XXXX"
                           << "   FF";
        // 255.4 rounds to 255 before the hexadecimal conversion.
        QTest::newRow("0X") << QVariant(255.4) << "0XXX"
                            << " 00FF";
        QTest::newRow("FMx") << QVariant(48879) << "FMxxxx"
                             << "beef";
        // 256 needs three hexadecimal digits, and the two places plus the sign place give three
        // "#".
        QTest::newRow("X overflow") << QVariant(256) << "XX"
                                    << "###";
        // Shifting a qlonglong keeps 2^62 from overflowing int; under FM all sixteen places print.
        QTest::newRow("X big") << QVariant(qlonglong(1) << 62) << "FMXXXXXXXXXXXXXXXX"
                               << "4000000000000000";

        // RN: 1 to 3999 right-aligned in fifteen places.
        QTest::newRow("RN") << QVariant(1994) << "RN"
                            << "        MCMXCIV";
        // 3.6 rounds to 4; lower-case rn writes lower-case numerals, and FM drops the
        // fifteen-place padding.
        QTest::newRow("FMrn") << QVariant(3.6) << "FMrn"
                              << "iv";
        // A value outside 1 to 3999 fills all fifteen places with "#", even under FM.
        QTest::newRow("RN zero") << QVariant(0) << "RN"
                                 << "###############";
        QTest::newRow("RN 4000") << QVariant(4000) << "FMRN"
                                 << "###############";

        // TM: the shortest text, with the decimal comma.
        QTest::newRow("TM") << QVariant(1234.5) << "TM"
                            << "1234,5";
        // The element letters can be lower case, and a magnitude below one prints no integer zero.
        QTest::newRow("TM9 below one") << QVariant(-0.05) << "tm9"
                                       << "-,05";
        QTest::newRow("TM zero") << QVariant(0) << "TM"
                                 << "0";
        QTest::newRow("TME") << QVariant(1234.5) << "TME"
                             << "1,2345E+03";
        // When the plain text would be too long, TM falls back to the exponent form.
        QTest::newRow("TM too long") << QVariant(1e70) << "TM"
                                     << "1E+70";

        // Currency: L and U the plant's real ("R$") in ten places, C its ISO code, $ itself; inside the sign.
        QTest::newRow("L") << QVariant(1234.5) << "L9G999D99"
                           << "         R$1.234,50";
        // The minus stays outside the currency symbol.
        QTest::newRow("FML negative") << QVariant(-3) << "FML90D00"
                                      << "-R$3,00";
        QTest::newRow("trailing L") << QVariant(12) << "FM999L"
                                    << "12R$";
        QTest::newRow("U") << QVariant(7) << "FMU9"
                           << "R$7";
        // One sign place and one blank for the unused 9 come before "BRL7".
        QTest::newRow("C") << QVariant(7) << "C99"
                           << "  BRL7";
        QTest::newRow("$") << QVariant(12) << "$9999"
                           << "   $12";
        QTest::newRow("$ negative") << QVariant(-12) << "$9999"
                                    << "  -$12";
        // The symbol goes beside the first printed digit, wherever the model writes it.
        QTest::newRow("$ inside") << QVariant(12) << "99$99"
                                  << "   $12";
        QTest::newRow("S $") << QVariant(12) << "FMS$99"
                             << "+$12";
        // PR's brackets enclose the currency symbol together with the digits.
        QTest::newRow("$ PR") << QVariant(-12) << "$99PR"
                              << "<$12>";

        // NULL: a NULL or empty value or model gives NULL.
        QTest::newRow("NULL value") << QVariant() << "9D99"
                                    << "<NULL>";
        // Empty text counts as a NULL value.
        QTest::newRow("empty text value") << QVariant(QString("")) << "9D99"
                                          << "<NULL>";
        QTest::newRow("NULL model") << QVariant(5) << QString() << "<NULL>";
    }
    void numero()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, modelo);
        QFETCH(QString, esperado);
        // A null model column is handed over as an invalid QVariant so that it reaches
        // toCharNumero as NULL rather than as text.
        QCOMPARE(mostrar(toCharNumero(valor, modelo.isNull() ? QVariant() : QVariant(modelo))), esperado);
    }

    // Models and values that must throw Error; the value 1 is valid, so in the loop only the model
    // decides.
    void numeroRecusado_data()
    {
        QTest::addColumn<QVariant>("valor");
        QTest::addColumn<QString>("modelo");
        // Each model text is also the name of its row.
        for (const char *modelo : { "9X99", "X9", "XXD", "99D99D9", "9.99D", ",999", "9D9G9", "MI999", "S999MI", "99FM",
                 "D", "9 9", "9D9V9", "9V9D9", "9V9G", "9G9EEEE", "9V9EEEE", "EEEE", "D9EEEE", "9EEEES9", "9MIL", "$$9",
                 "L9L", "9L9", "LC9", "RN9", "9RN", "TM99", "9TM", "TMX", "FMFM9", "BB9" })
            QTest::newRow(modelo) << QVariant(1) << QString::fromLatin1(modelo);
        // Text that does not read as a number is refused, unlike the "NaN" row, which overflows.
        QTest::newRow("text that is no number") << QVariant(QStringLiteral("12a")) << "999";
        // A negative value under X is refused, where an out-of-range RN value overflows instead.
        QTest::newRow("negative hexadecimal") << QVariant(-1) << "XX";
    }
    void numeroRecusado()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, modelo);
        QVERIFY_THROWS_EXCEPTION(Error, toCharNumero(valor, modelo));
    }

    // The same kind of rows for toCharData; most of them format Tuesday 5 March 2024, 14:07:09.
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
        // HH counts on a twelve-hour clock, so 14 h prints as 02.
        QTest::newRow("HH is 12-hour") << terca << "HH:MI HH12"
                                       << "02:07 02";
        // At 00:30, HH gives 12 while HH24 gives 00.
        QTest::newRow("midnight HH") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(0, 30))) << "HH HH24"
                                     << "12 00";
        QTest::newRow("FM on for the rest") << terca << "FMDD/MM/YYYY"
                                            << "5/3/2024";
        // A second FM switches the prefix off again, so MM keeps its zero.
        QTest::newRow("FM toggles") << terca << "FMDD/FMMM/YYYY"
                                    << "5/03/2024";
        QTest::newRow("quoted text") << terca << "DD \"de\" YYYY"
                                     << "05 de 2024";
        // Letters inside quotes are copied and are not read as elements.
        QTest::newRow("quoted element letters") << terca << "\"DD\"DD"
                                                << "DD05";
        QTest::newRow("punctuation") << terca << "DD.MM-YYYY;HH24:MI,SS"
                                     << "05.03-2024;14:07,09";

        // Portuguese names, padded to the longest name without FM, in the element's letter case.
        QTest::newRow("MONTH") << terca << "DD MONTH YYYY"
                               << "05 MARÇO     2024";
        QTest::newRow("Month FM") << terca << "FMDD \"de\" Month \"de\" YYYY"
                                  << "5 de Março de 2024";
        // Without FM a month name is padded to nine characters, the length of the longest name.
        QTest::newRow("month") << terca << "month|"
                               << "março    |";
        QTest::newRow("MON Mon mon") << terca << "MON Mon mon"
                                     << "MAR Mar mar";
        // Day names are padded to thirteen characters.
        QTest::newRow("DAY") << terca << "DAY|"
                             << "TERÇA-FEIRA  |";
        QTest::newRow("Day FM") << terca << "FMDay"
                                << "Terça-Feira";
        QTest::newRow("DY Saturday") << QVariant(QDate(2024, 3, 9)) << "DY Dy"
                                     << "SÁB Sáb";
        // The longest month name fills the width, so no padding follows it.
        QTest::newRow("February") << QVariant(QDate(2024, 2, 1)) << "Month|"
                                  << "Fevereiro|";

        // Days, weeks, quarters and the Julian day: 5 March 2024 is a Tuesday, day 65, in ISO week 10.
        QTest::newRow("DDD D Q") << terca << "DDD D Q"
                                 << "065 3 1";
        QTest::newRow("FMDDD") << QVariant(QDate(2024, 1, 9)) << "FMDDD"
                               << "9";
        // Sunday is day 1, so the Tuesday in the row above is 3.
        QTest::newRow("D Sunday first") << QVariant(QDate(2024, 3, 10)) << "D"
                                        << "1";
        // Day 5 falls in week 1 of the month; day 65 gives WW (65 - 1) / 7 + 1 = 10.
        QTest::newRow("W WW IW") << terca << "W WW IW"
                                 << "1 10 10";
        // Sunday 3 January 2021 belongs to ISO week 53 of 2020, while WW counts from 1 January and
        // gives 01.
        QTest::newRow("ISO year across New Year") << QVariant(QDate(2021, 1, 3)) << "IYYY-IW IYY IY I YYYY-WW"
                                                  << "2020-53 020 20 0 2021-01";
        QTest::newRow("J") << terca << "J"
                           << "2460375";
        // 2000 is in century 20; SCC adds a sign blank, and FM removes it.
        QTest::newRow("CC SCC") << QVariant(QDate(2000, 6, 1)) << "CC SCC FMSCC"
                                << "20  20 20";
        QTest::newRow("SYYYY Y,YYY") << terca << "SYYYY|Y,YYY"
                                     << " 2024|2,024";
        // Seconds since midnight: 14 * 3600 + 7 * 60 + 9 = 50829.
        QTest::newRow("SSSSS") << terca << "SSSSS"
                               << "50829";

        // AM and PM name the meridian of the time, whichever is written; the era is the Portuguese one.
        QTest::newRow("AM in the afternoon") << terca << "HH:MI AM"
                                             << "02:07 PM";
        // The dots and the case of the written element are kept, while the meridian follows the
        // time.
        QTest::newRow("P.M. in the morning") << QVariant(QDateTime(QDate(2024, 3, 5), QTime(9, 0))) << "HH p.m."
                                             << "09 a.m.";
        QTest::newRow("AD B.C. E") << terca << "AD B.C. e"
                                   << "DC D.C. dc";
        // Without FM the Roman month is padded to four characters.
        QTest::newRow("RM") << terca << "RM|rm|FMRm"
                            << "III |iii |Iii";

        // Suffixes, in English as the server wrote them.
        QTest::newRow("DDTH") << terca << "DDTH FMDDth"
                              << "05TH 5th";
        // 12 takes TH, not ND; day 72 (31 + 29 + 12) takes ND.
        QTest::newRow("ordinals 11 to 13") << QVariant(QDate(2024, 3, 12)) << "DDTH DDDTH"
                                           << "12TH 072ND";
        // SP spells the number; SPTH and THSP both spell it as an ordinal.
        QTest::newRow("DDSP Ddspth") << QVariant(QDate(2024, 3, 21)) << "DDSP|Ddspth|ddthsp"
                                     << "TWENTY-ONE|Twenty-First|twenty-first";
        QTest::newRow("YYYYSP") << terca << "YYYYSP"
                                << "TWO THOUSAND TWENTY-FOUR";
        // YEAR spells the year as two pairs of digits, 20 and 24.
        QTest::newRow("YEAR") << terca << "YEAR|Year"
                              << "TWENTY TWENTY-FOUR|Twenty Twenty-Four";
        QTest::newRow("YEAR round") << QVariant(QDate(1900, 1, 1)) << "YEAR|SYEAR"
                                    << "NINETEEN HUNDRED| NINETEEN HUNDRED";
        // 2005 is not read as pairs: it is spelled as a whole number.
        QTest::newRow("YEAR 2005") << QVariant(QDate(2005, 1, 1)) << "FMSYEAR"
                                   << "TWO THOUSAND FIVE";

        // The plant's short and long forms; X, FX.
        QTest::newRow("DS TS") << terca << "DS TS"
                               << "05/03/2024 14:07:09";
        // DL is written without padding, unlike the Month and Day elements.
        QTest::newRow("DL") << terca << "DL"
                            << "Terça-Feira, 5 de Março de 2024";
        // FX prints nothing, and X prints the decimal comma.
        QTest::newRow("X FX") << terca << "FXHH24:MI:SSX"
                              << "14:07:09,";

        // SQLite hands dates back as text.
        QTest::newRow("date as text") << QVariant(QStringLiteral("2024-03-05 14:07:09.000")) << "DD/MM/YY HH24"
                                      << "05/03/24 14";
        // A value of QDateTime type that holds no date gives NULL, not an error.
        QTest::newRow("NULL value") << QVariant(QVariant(QMetaType(QMetaType::QDateTime))) << "DD"
                                    << "<NULL>";
        QTest::newRow("NULL model") << terca << QString() << "<NULL>";
    }
    void data()
    {
        QFETCH(QVariant, valor);
        QFETCH(QString, modelo);
        QFETCH(QString, esperado);
        // As in numero, a null model becomes an invalid QVariant before the call.
        QCOMPARE(mostrar(toCharData(valor, modelo.isNull() ? QVariant() : QVariant(modelo))), esperado);
    }

    void dataRecusada()
    {
        const QVariant momento(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        // Each of these models must throw Error for an otherwise valid date and time.
        for (const char *modelo : { "DD \"de", "DD1", "YYYY-MM-DD\"T\"HH24:MI:SSXFF", "HH24:MI TZH", "TZR", "DAYTH",
                 "DS/TS", "DL YYYY", "K" })
            QVERIFY_THROWS_EXCEPTION(Error, toCharData(momento, QString::fromLatin1(modelo)));
        // Text that cannot be read as a date is refused, while NULL text gives NULL.
        QVERIFY_THROWS_EXCEPTION(Error, toCharData(QStringLiteral("ontem"), QStringLiteral("DD")));
    }

    void textoRpadTrim()
    {
        // Each literal is read as UTF-8 and wrapped into a server text.
        const auto texto = [](const char *t) { return textoServidor(QString::fromUtf8(t)); };
        QCOMPARE(mostrar(rpad(texto("abc"), 5)), QStringLiteral("abc  "));
        QCOMPARE(mostrar(rpad(texto("abcdef"), 3)), QStringLiteral("abc"));
        // A fractional width is cut down, not rounded: 2.9 gives two characters.
        QCOMPARE(mostrar(rpad(texto("abc"), 2.9)), QStringLiteral("ab"));
        QCOMPARE(mostrar(rpad(std::nullopt, 5)), QStringLiteral("<NULL>")); // NULL pads to nothing
        // Empty text counts as NULL, so padding it gives NULL too.
        QCOMPARE(mostrar(rpad(texto(""), 5)), QStringLiteral("<NULL>"));
        QCOMPARE(mostrar(rpad(texto("abc"), QVariant())), QStringLiteral("<NULL>"));
        // A width of zero or less gives NULL rather than empty text.
        QCOMPARE(mostrar(rpad(texto("abc"), 0)), QStringLiteral("<NULL>"));
        QCOMPARE(mostrar(rpad(texto("abc"), -4)), QStringLiteral("<NULL>"));
        QCOMPARE(rpad(texto("a"), 100000)->size(), 4000); // the server's longest text
        // A width given as text that is not a number throws.
        QVERIFY_THROWS_EXCEPTION(Error, rpad(texto("abc"), QStringLiteral("dez")));

        QCOMPARE(mostrar(trim(texto("  a b  "))), QStringLiteral("a b"));
        // Only spaces are removed; the tab and the carriage return stay.
        QCOMPARE(mostrar(trim(texto("\ta\r "))), QStringLiteral("\ta\r")); // blanks only
        // A text made only of blanks trims to NULL.
        QCOMPARE(mostrar(trim(texto("    "))), QStringLiteral("<NULL>"));
        QCOMPARE(mostrar(trim(std::nullopt)), QStringLiteral("<NULL>"));
    }
};

// Runs the tests without a GUI application; the moc include below is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFormatosServidor)
#include "tst_FormatosServidor.moc"
