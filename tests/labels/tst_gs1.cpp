// GS1 element strings: check digits, each identifier's data rules, the values a box gives them, and the three forms
// a label uses (^BC field data, human-readable line, what a scanner transmits).

#include "Gs1.h"
#include "ParametrosGs1.h"

#include <QTest>

using namespace korva::labels;

using Elementos = QList<ElementoGs1>;
// Registers the element list with Qt's metatype system so it can be used as a data-driven test
// column.
Q_DECLARE_METATYPE(Elementos)

namespace {

// A box whose every element can be printed.
CaixaGs1 caixaBoa()
{
    // Every value here is valid on its own: dates within the date window around hoje, weights that
    // fit six digits, and a lot made only of allowed characters.
    CaixaGs1 c;
    c.gtin = QStringLiteral("4006381333931");
    // 12.346 kg encodes as 012346 under 3103 (three decimals) and 12.811 kg as 001281 under 3302
    // (two decimals, rounded).
    c.pesoLiquido = 12.346L;
    c.pesoBruto = 12.811L;
    c.producao = QDate(2026, 12, 18);
    c.embalagem = QDate(2026, 12, 18);
    c.validade = QDate(2027, 12, 18);
    c.lote = QStringLiteral("7");
    // Eleven digits fills exactly the serial room an SSCC leaves after a five-digit company prefix
    // (16 - 5).
    c.numeroCaixa = QStringLiteral("00000042007");
    c.prefixoEmpresa = QStringLiteral("78912");
    // Dates are checked against this day, not the clock, so results do not change over time.
    c.hoje = QDate(2026, 12, 18);
    return c;
}

} // namespace

// Covers the check digit, single-element validation, encoding of GTIN, weight, date and SSCC
// values, the three output forms, and parameter names read from layout SQL.
class TestGs1 : public QObject
{
    Q_OBJECT
private slots:
    // Known valid codes: EAN-13, UPC-A, EAN-8 and the GS1 SSCC example.
    void checkDigit_data()
    {
        QTest::addColumn<QString>("digitos");
        QTest::addColumn<int>("digito");
        // GS1 mod 10: weights 3,1,3… from the rightmost digit give a sum of 89 here, and (10 - 89
        // % 10) % 10 = 1.
        QTest::newRow("EAN-13") << "400638133393" << 1;
        QTest::newRow("UPC-A") << "03600029145" << 2;
        QTest::newRow("EAN-8") << "9638507" << 4;
        QTest::newRow("SSCC") << "10614141123456789" << 7;
        // A sum of 0 gives (10 - 0) % 10 = 0, not 10.
        QTest::newRow("zero sum") << "0000000" << 0;
        // -1 marks input that cannot carry a check digit: any non-digit, or no digits at all.
        QTest::newRow("not digits") << "12A4" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void checkDigit()
    {
        QFETCH(QString, digitos);
        QFETCH(int, digito);
        // DigitoVerificadorGs1 takes the digits without the check digit and returns only the digit
        // that should follow them.
        QCOMPARE(DigitoVerificadorGs1(digitos), digito);
    }

    void elementRules_data()
    {
        QTest::addColumn<QString>("ia");
        QTest::addColumn<QString>("dados");
        // A fragment is compared rather than the whole text, so the rows stay valid if a message's
        // wording around it changes.
        QTest::addColumn<QString>("motivo"); // a fragment of the reason; empty = valid
        QTest::newRow("GTIN") << "01"
                              << "04006381333931"
                              << "";
        QTest::newRow("GTIN check digit") << "01"
                                          << "04006381333932"
                                          << "o correto é 1";
        QTest::newRow("GTIN short") << "01"
                                    << "4006381333931"
                                    << "14 dígitos";
        QTest::newRow("SSCC") << "00"
                              << "106141411234567897"
                              << "";
        QTest::newRow("SSCC check digit") << "00"
                                          << "106141411234567890"
                                          << "o correto é 7";
        QTest::newRow("date") << "17"
                              << "271218"
                              << "";
        // A day of 00 is accepted as the last day of the month.
        QTest::newRow("day 00 is the month's end") << "15"
                                                   << "270200"
                                                   << "";
        QTest::newRow("leap day") << "11"
                                  << "240229"
                                  << "";
        // 29 February is accepted only in a leap year; 2026 is not one.
        QTest::newRow("no leap day") << "11"
                                     << "260229"
                                     << "dia 29";
        QTest::newRow("month 13") << "13"
                                  << "261301"
                                  << "mês 13";
        QTest::newRow("date letters") << "17"
                                      << "2612AA"
                                      << "seis dígitos";
        QTest::newRow("weight") << "3103"
                                << "012346"
                                << "";
        QTest::newRow("weight seven digits") << "3102"
                                             << "1234567"
                                             << "seis dígitos";
        QTest::newRow("lot") << "10"
                             << "L-07/A_b'%"
                             << "";
        // ">" is a valid lot character; only its encoding in ^BC needs care (see the greater-than
        // row below).
        QTest::newRow("lot > allowed") << "10"
                                       << "A>B"
                                       << "";
        QTest::newRow("lot 20") << "10" << QString(20, QLatin1Char('9')) << "";
        // The lot is limited to 20 characters, so 20 passes and 21 fails.
        QTest::newRow("lot 21") << "10" << QString(21, QLatin1Char('9')) << "máximo é 20";
        QTest::newRow("lot cedilla") << "10"
                                     << "LOTEÇ"
                                     << "\"Ç\"";
        QTest::newRow("lot blank") << "10"
                                   << "A B"
                                   << "\" \"";
        QTest::newRow("lot caret") << "10"
                                   << "A^XZ"
                                   << "\"^\"";
        QTest::newRow("serial empty") << "21"
                                      << ""
                                      << "não informado";
        // An identifier outside the supported set is rejected whatever its data.
        QTest::newRow("unknown identifier") << "99"
                                            << "1"
                                            << "não suportado";
    }
    // An empty reason means valid; otherwise the reason must contain the expected fragment.
    void elementRules()
    {
        QFETCH(QString, ia);
        QFETCH(QString, dados);
        QFETCH(QString, motivo);
        // MotivoGs1 checks one element on its own and returns the reason text instead of throwing.
        const QString obtido = MotivoGs1({ ia, dados });
        if (motivo.isEmpty())
            QVERIFY2(obtido.isEmpty(), qPrintable(obtido));
        else
            QVERIFY2(obtido.contains(motivo), qPrintable(obtido));
    }

    void gtinPadded_data()
    {
        QTest::addColumn<QString>("gtin");
        QTest::addColumn<QString>("dados");
        // Surrounding blanks are trimmed before the GTIN is padded.
        QTest::newRow("GTIN-13") << " 4006381333931 "
                                 << "04006381333931";
        // Shorter GTINs are left-padded with zeros to 14 digits, which keeps their check digit
        // valid.
        QTest::newRow("GTIN-12") << "036000291452"
                                 << "00036000291452";
        QTest::newRow("GTIN-8") << "96385074"
                                << "00000096385074";
        // A 14-digit GTIN is passed through unchanged.
        QTest::newRow("GTIN-14") << "94006381333934"
                                 << "94006381333934";
    }
    void gtinPadded()
    {
        QFETCH(QString, gtin);
        QFETCH(QString, dados);
        QCOMPARE(DadosGtin(gtin), dados);
        QVERIFY(MotivoGs1({ QStringLiteral("01"), dados }).isEmpty());
    }

    void weights_data()
    {
        QTest::addColumn<QString>("ia");
        QTest::addColumn<double>("quilos");
        QTest::addColumn<QString>("dados");
        QTest::newRow("3 decimals") << "3103" << 12.346 << "012346";
        // Two decimals: 12.346 × 100 = 1234.6, rounded to 1235, six digits 001235.
        QTest::newRow("2 decimals rounds") << "3102" << 12.346 << "001235";
        QTest::newRow("largest") << "3103" << 999.999 << "999999";
        // 1000 × 1000 = 1000000 needs seven digits, so three decimals cannot carry one tonne.
        QTest::newRow("too heavy for 3") << "3103" << 1000.0 << "";
        // The same tonne fits once the identifier asks for two decimals: 100000.
        QTest::newRow("fits with 2") << "3302" << 1000.0 << "100000";
        // 9999.996 × 100 rounds to 1000000; the overflow is caught after rounding, not before.
        QTest::newRow("rounds over") << "3102" << 9999.996 << "";
        QTest::newRow("negative") << "3103" << -0.001 << "";
        // A zero weight is treated as absent and throws, rather than encoding 000000.
        QTest::newRow("zero: no weight given") << "3303" << 0.0 << "";
    }
    // An empty expected value means DadosPeso must throw ErroGs1 carrying the identifier it was
    // given.
    void weights()
    {
        QFETCH(QString, ia);
        QFETCH(double, quilos);
        QFETCH(QString, dados);
        if (dados.isEmpty()) {
            try {
                DadosPeso(ia, quilos);
                QFAIL("a weight that does not fit six digits was encoded");
            } catch (const ErroGs1 &e) {
                QCOMPARE(e.ia(), ia);
            }
        } else {
            QCOMPARE(DadosPeso(ia, quilos), dados);
        }
    }

    // The century window GS1 readers apply: 49 years back, 50 ahead of today.
    void dates()
    {
        const QDate hoje(2026, 12, 18);
        QCOMPARE(DadosData(QStringLiteral("11"), hoje, hoje), QStringLiteral("261218"));
        // With hoje in 2026 the window runs from 1977 to 2076, so both ends encode as two-digit
        // years.
        QCOMPARE(DadosData(QStringLiteral("17"), QDate(1977, 1, 1), hoje), QStringLiteral("770101"));
        QCOMPARE(DadosData(QStringLiteral("17"), QDate(2076, 12, 31), hoje), QStringLiteral("761231"));
        // One day past each end of the window, and a null date, all throw and name the identifier.
        for (const QDate &fora : { QDate(1976, 12, 31), QDate(2077, 1, 1), QDate() }) {
            try {
                DadosData(QStringLiteral("15"), fora, hoje);
                QFAIL(qPrintable(fora.toString() + QStringLiteral(" encoded")));
            } catch (const ErroGs1 &e) {
                QCOMPARE(e.ia(), QStringLiteral("15"));
            }
        }
    }

    void sscc()
    {
        // Extension digit, prefix, serial reference right-aligned in 16 - prefix digits, check digit.
        const QString sscc = DadosSscc(3, QStringLiteral("78912"), QStringLiteral("42007"));
        // Extension 3, prefix 78912, serial 42007 padded to 11 digits: 3 78912 00000042007; the
        // check digit follows.
        QCOMPARE(sscc.left(17), QStringLiteral("37891200000042007"));
        QVERIFY2(MotivoGs1({ QStringLiteral("00"), sscc }).isEmpty(), qPrintable(sscc));
        // Known SSCC example: 17 digits plus check digit 7.
        QCOMPARE(
            DadosSscc(1, QStringLiteral("0614141"), QStringLiteral("123456789")), QStringLiteral("106141411234567897"));
        // Each row gives extension, prefix, serial and a fragment of the expected reason: no
        // prefix, a prefix under 4 digits, a serial longer than the room left (16 - 7 = 9), a
        // non-numeric serial, and an extension above one digit.
        const QList<std::tuple<int, QString, QString, QString>> falhas {
            { 0, QString(), QStringLiteral("1"), QStringLiteral("prefixo GS1 cadastrado") },
            { 0, QStringLiteral("789"), QStringLiteral("1"), QStringLiteral("de 4 a 12") },
            { 0, QStringLiteral("7891234"), QStringLiteral("0000042007"), QStringLiteral("tem 9") },
            { 0, QStringLiteral("7891234"), QStringLiteral("ISENTO"), QStringLiteral("não é numérico") },
            { 10, QStringLiteral("7891234"), QStringLiteral("1"), QStringLiteral("extensão") },
        };
        for (const auto &[extensao, prefixo, serial, motivo] : falhas) {
            try {
                DadosSscc(extensao, prefixo, serial);
                QFAIL(qPrintable(serial + QStringLiteral(" encoded")));
            } catch (const ErroGs1 &e) {
                QVERIFY2(e.motivo().contains(motivo), qPrintable(e.motivo()));
            }
        }
    }

    // ^BC mode N: subset C pairs, FNC1 first and after a variable-length element that is not last, subset B for
    // letters and an odd digit, back to C for four digits or more; ">" in data is ">0".
    void forms_data()
    {
        // Each row holds the ^BC field data, the bracketed text under the bars, and the string a
        // scanner sends, with GS (0x1D) standing for FNC1 between elements.
        QTest::addColumn<Elementos>("elementos");
        QTest::addColumn<QString>("campo");
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QString>("transmitido");
        const ElementoGs1 gtin { QStringLiteral("01"), QStringLiteral("04006381333931") };
        const ElementoGs1 peso { QStringLiteral("3103"), QStringLiteral("012346") };
        QTest::newRow("all digits") << Elementos { gtin, peso, { QStringLiteral("17"), QStringLiteral("271218") } }
                                    << ">;>80104006381333931310301234617271218"
                                    << "(01)04006381333931(3103)012346(17)271218"
                                    << "0104006381333931310301234617271218";
        // L12A forces subset B (>6); the FNC1 after the lot (>8) is sent in B along with the 2,
        // and the remaining twelve digits switch back to C (>5).
        QTest::newRow("lot then serial") << Elementos { gtin, { QStringLiteral("10"), QStringLiteral("L12A") },
            { QStringLiteral("21"), QStringLiteral("00000042007") } }
                                         << ">;>8010400638133393110>6L12A>82>5100000042007"
                                         << "(01)04006381333931(10)L12A(21)00000042007"
                                         << "0104006381333931"
                                            "10L12A\x1d"
                                            "2100000042007";
        // 2112345 is seven digits: three pairs in subset C, then B for the last odd digit.
        QTest::newRow("odd digits at the end")
            << Elementos { { QStringLiteral("21"), QStringLiteral("12345") } } << ">;>8211234>65"
            << "(21)12345"
            << "2112345";
        // A lot that is all digits stays in subset C, and its separator FNC1 is written there too.
        QTest::newRow("numeric lot keeps subset C")
            << Elementos { { QStringLiteral("10"), QStringLiteral("1234") }, peso } << ">;>8101234>83103012346"
            << "(10)1234(3103)012346"
            << "101234\x1d"
               "3103012346";
        // A ">" in data is written >0 so it is not read as a code-set command.
        QTest::newRow("greater-than") << Elementos { { QStringLiteral("10"), QStringLiteral("A>B") } } << ">;>810>6A>0B"
                                      << "(10)A>B"
                                      << "10A>B";
    }
    void forms()
    {
        QFETCH(Elementos, elementos);
        QFETCH(QString, campo);
        QFETCH(QString, texto);
        QFETCH(QString, transmitido);
        // All three forms are built from the same list, so the rows check that they agree.
        QCOMPARE(CampoBCGs1(elementos), campo);
        QCOMPARE(TextoLegivelGs1(elementos), texto);
        QCOMPARE(DadosTransmitidosGs1(elementos), transmitido);
    }

    // Parameter names as a layout's SQL writes them, and the value each gives for a good box.
    void parameterValues()
    {
        const CaixaGs1 caixa = caixaBoa();
        // Names are matched without regard to case; a name without TEXTO asks for the ^BC field
        // data.
        const std::optional<PedidoGs1> campo = PedidoGs1DoNome(QStringLiteral("gs1_01_3103_11_17"));
        QVERIFY(campo && !campo->texto);
        QCOMPARE(campo->ias, (QStringList { "01", "3103", "11", "17" }));
        // Dates 11 and 17 come from producao (261218) and validade (271218), with no FNC1 since
        // every element here has a fixed length.
        QCOMPARE(ValorGs1(*campo, caixa), QStringLiteral(">;>8010400638133393131030123461126121817271218"));
        const std::optional<PedidoGs1> texto = PedidoGs1DoNome(QStringLiteral("GS1_TEXTO_3302_13_10_21"));
        QVERIFY(texto && texto->texto);
        // 3302 takes pesoBruto at two decimals (001281) and 13 takes embalagem; the lot and serial
        // then come from the box.
        QCOMPARE(ValorGs1(*texto, caixa), QStringLiteral("(3302)001281(13)261218(10)7(21)00000042007"));
        // Names without the GS1 prefix are not requests.
        QVERIFY(!PedidoGs1DoNome(QStringLiteral("PESO_LIQUIDO")));
        // Not identifiers: a name the job's additional parameters may give.
        QVERIFY(!PedidoGs1DoNome(QStringLiteral("GS1_LOGO")));
        // An empty identifier between underscores makes the name invalid, not a shorter request.
        QVERIFY(!PedidoGs1DoNome(QStringLiteral("GS1_01__17")));
        // With no extension set the SSCC starts with 0, then prefix 78912 and the box number
        // 00000042007.
        const QString sscc = ValorGs1(*PedidoGs1DoNome(QStringLiteral("GS1_TEXTO_00")), caixa);
        QVERIFY2(sscc.startsWith(QStringLiteral("(00)07891200000042007")), qPrintable(sscc));
    }

    // A box value GS1 cannot carry fails the whole code, naming the identifier and the reason.
    void parameterFailures_data()
    {
        // campo names the one box value the test spoils; empty means the name itself is at fault.
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QString>("campo"); // which box value is spoilt
        QTest::addColumn<QString>("ia");
        QTest::addColumn<QString>("motivo");
        QTest::newRow("check digit") << "GS1_01_3103"
                                     << "gtin"
                                     << "01"
                                     << "dígito verificador errado";
        // A box without a GTIN gives its own reason instead of a check-digit error.
        QTest::newRow("no GTIN") << "GS1_01"
                                 << "sem gtin"
                                 << "01"
                                 << "não tem GTIN";
        QTest::newRow("heavy") << "GS1_01_3103"
                               << "peso"
                               << "3103"
                               << "seis dígitos";
        QTest::newRow("expiry far") << "GS1_TEXTO_17"
                                    << "validade"
                                    << "17"
                                    << "fora do intervalo";
        QTest::newRow("no production date") << "GS1_11"
                                            << "producao"
                                            << "11"
                                            << "não informada";
        QTest::newRow("lot characters") << "GS1_10"
                                        << "lote"
                                        << "10"
                                        << "não permite";
        // Asking for the same identifier twice is refused.
        QTest::newRow("repeated") << "GS1_10_10"
                                  << ""
                                  << "10"
                                  << "mais de uma vez";
        // The unknown identifier is reported after GTIN passes, so the error names 99.
        QTest::newRow("unknown") << "GS1_01_99"
                                 << ""
                                 << "99"
                                 << "não suportado";
        // Too many elements for one GS1-128 symbol: the error names 11 and the 48-character limit.
        QTest::newRow("too long") << "GS1_00_01_3103_3303_11"
                                  << ""
                                  << "11"
                                  << "máximo de um GS1-128 é 48";
    }
    // Each spoilt value must throw ErroGs1 whose message starts with the standard prefix naming
    // the identifier.
    void parameterFailures()
    {
        QFETCH(QString, nome);
        QFETCH(QString, campo);
        QFETCH(QString, ia);
        QFETCH(QString, motivo);
        // Only one value is spoilt per row; the rest of the box stays valid, so the error can only
        // come from that value.
        CaixaGs1 caixa = caixaBoa();
        if (campo == QLatin1String("gtin"))
            caixa.gtin = QStringLiteral("4006381333930");
        else if (campo == QLatin1String("sem gtin"))
            caixa.gtin.clear();
        else if (campo == QLatin1String("peso"))
            caixa.pesoLiquido = 1000;
        else if (campo == QLatin1String("validade"))
            caixa.validade = QDate(2099, 1, 1);
        else if (campo == QLatin1String("producao"))
            caixa.producao = QDate();
        else if (campo == QLatin1String("lote"))
            caixa.lote = QStringLiteral("LOTE Nº1");
        try {
            // The value is kept only so the failure message can show what was printed.
            const QString valor = ValorGs1(*PedidoGs1DoNome(nome), caixa);
            QFAIL(qPrintable(QStringLiteral("printed: ") + valor));
        } catch (const ErroGs1 &e) {
            QCOMPARE(e.ia(), ia);
            QVERIFY2(e.motivo().contains(motivo), qPrintable(e.motivo()));
            // The message is built from the identifier and the reason, so both appear in what an
            // operator reads.
            QVERIFY2(
                e.message().startsWith(QStringLiteral("Código GS1-128 inválido no IA (") + ia + QStringLiteral("): ")),
                qPrintable(e.message()));
        }
    }
};

// No QCoreApplication is needed here: the checks only call encoding functions.
QTEST_APPLESS_MAIN(TestGs1)
#include "tst_gs1.moc"
