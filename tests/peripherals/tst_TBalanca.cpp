#include "TBalanca.h"

#include <QLocale>
#include <QTest>

using korva::peripherals::TBalanca;

namespace {

// The interpreter as a station sets it up for the frame "S 012345": stability character S at 1, a weight field
// of six digits from position 3 with three implied decimals. `ajustes` changes it: "estab=0 verif=3 prt1=1
// buffer=10 protocolo=2 forma=1 indicador=1 pos=3 tam=6 dec=3 posestab=1 car=S".
void configurar(TBalanca &balanca, const QString &ajustes)
{
    balanca.setPosicaoCaracterEstabilizacao(1);
    balanca.setCaracterPesoEstavel(QStringLiteral("S"));
    balanca.setPosicaoInicioPeso(3);
    balanca.setTamanhoPeso(6);
    balanca.setCasasDecimaisPeso(3);
    balanca.setUtilizaEstabilizacaoBalanca(1);
    balanca.setQuantidadeVerificacoesPeso(0);
    const QStringList pares = ajustes.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &par : pares) {
        const QString chave = par.section(QLatin1Char('='), 0, 0);
        const QString valor = par.section(QLatin1Char('='), 1);
        const qint16 n = qint16(valor.toInt());
        if (chave == QLatin1String("estab"))
            balanca.setUtilizaEstabilizacaoBalanca(n);
        else if (chave == QLatin1String("verif"))
            balanca.setQuantidadeVerificacoesPeso(n);
        else if (chave == QLatin1String("prt1"))
            balanca.setUtilizaProtocoloPrt1(n == 1);
        else if (chave == QLatin1String("buffer"))
            balanca.setTamanhoBuffer(n);
        else if (chave == QLatin1String("protocolo"))
            balanca.setProtocoloCapturaPeso(n);
        else if (chave == QLatin1String("forma"))
            balanca.setFormaEnvioPeso(n);
        else if (chave == QLatin1String("indicador"))
            balanca.setPosicaoInicioIndicadorPesagem(n);
        else if (chave == QLatin1String("pos"))
            balanca.setPosicaoInicioPeso(n);
        else if (chave == QLatin1String("tam"))
            balanca.setTamanhoPeso(n);
        else if (chave == QLatin1String("dec"))
            balanca.setCasasDecimaisPeso(n);
        else if (chave == QLatin1String("posestab"))
            balanca.setPosicaoCaracterEstabilizacao(n);
        else if (chave == QLatin1String("car"))
            balanca.setCaracterPesoEstavel(valor);
        else
            QTest::qFail(qPrintable(QStringLiteral("unknown setting ") + chave), __FILE__, __LINE__);
    }
}

QStringList vezes(const QString &quadro, int n)
{
    QStringList lista;
    for (int i = 0; i < n; ++i)
        lista << quadro;
    return lista;
}

} // namespace

class TestTBalanca : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void processarString_data();
    void processarString();
    void comecaSemPesoNemLeitura();
    void virgulaComoSeparadorDoLocal();
    void geraStringLeitura_data();
    void geraStringLeitura();
    void geraStringLeituraGuardaSoAsUltimas200();
};

void TestTBalanca::processarString_data()
{
    QTest::addColumn<QString>("ajustes");
    QTest::addColumn<QStringList>("quadros");
    QTest::addColumn<double>("peso");
    QTest::addColumn<bool>("estavel");
    QTest::addColumn<bool>("processada");

    // Stability by character.
    QTest::newRow("estavel com CR LF") << "" << QStringList { "S 012345\r\n" } << 12.345 << true << true;
    QTest::newRow("marca de instavel") << "" << QStringList { "M 012345" } << 12.345 << false << true;
    QTest::newRow("primeiro ponto cai") << "" << QStringList { "S 12.345" } << 12.345 << true << true;
    QTest::newRow("primeira virgula cai") << "" << QStringList { "S 12,345" } << 12.345 << true << true;
    // A frame whose weight field fails the digit test or cannot be read is no reading: weight and stability stay as
    // they were, whatever its stability mark says, and it is not processed.
    QTest::newRow("sinal falha no teste de digitos")
        << "" << QStringList { "M 012345", "S -1234" } << 12.345 << false << false;
    QTest::newRow("segunda virgula falha") << "" << QStringList { "S 012345", "M 1,2,34" } << 12.345 << true << false;
    QTest::newRow("terceiro ponto falha")
        << "pos=3 tam=7" << QStringList { "S 012345", "M 1.2.3.4" } << 12.345 << true << false;
    QTest::newRow("letra falha") << "" << QStringList { "M 012345", "S 01A345" } << 12.345 << false << false;
    QTest::newRow("branco entre digitos nao se le")
        << "" << QStringList { "S 012345", "M 1 2345" } << 12.345 << true << false;
    QTest::newRow("brancos em volta se leem") << "tam=8" << QStringList { "S  12345 " } << 12.345 << true << true;
    QTest::newRow("campo vazio nao se le") << "" << QStringList { "M 012345", "S" } << 12.345 << false << false;
    QTest::newRow("caractere de estabilidade alem do fim")
        << "posestab=20" << QStringList { "S 012345" } << 12.345 << false << true;
    QTest::newRow("posicao da estabilidade conta CR e LF")
        << "posestab=3" << QStringList { "\r\nS012345" } << 12.345 << true << true;
    QTest::newRow("sem casas decimais") << "dec=0" << QStringList { "S 000120" } << 120.0 << true << true;
    QTest::newRow("texto nulo nao se le") << "" << QStringList {} << 0.0 << false << false;

    // Stability by repetition: a new weight counts 0, each repetition adds one.
    QTest::newRow("repeticao 3: quatro vezes e estavel")
        << "estab=0 verif=3" << vezes("M 012345", 4) << 12.345 << true << true;
    QTest::newRow("repeticao 3: tres vezes ainda nao")
        << "estab=0 verif=3" << vezes("M 012345", 3) << 12.345 << false << true;
    QTest::newRow("repeticao 3: peso novo recomeca")
        << "estab=0 verif=3" << (vezes("M 012345", 4) << "M 012346") << 12.346 << false << true;
    // Frames that cannot be read neither confirm a weight nor break its run of repetitions.
    QTest::newRow("repeticao 3: quadros ilegiveis nao confirmam") << "estab=0 verif=3"
                                                                  << (vezes("M 012345", 2) << "M 01A345"
                                                                                           << "M 1 2345")
                                                                  << 12.345 << false << false;
    QTest::newRow("repeticao 3: quadro ilegivel no meio nao conta") << "estab=0 verif=3"
                                                                    << (vezes("M 012345", 2) << "M 01A345"
                                                                                             << "M 012345")
                                                                    << 12.345 << false << true;
    QTest::newRow("repeticao 0 nunca estavel") << "estab=0 verif=0" << vezes("S 012345", 6) << 12.345 << false << true;
    QTest::newRow("Prt1 torna estavel") << "estab=0 verif=0 prt1=1" << QStringList { "M 012345" } << 12.345 << true
                                        << true;

    // Frame length.
    QTest::newRow("quadro curto mantem o anterior")
        << "buffer=10" << QStringList { "S 012345XY", "M 0123" } << 12.345 << true << false;
    QTest::newRow("quadro longo e cortado")
        << "buffer=8 tam=10" << QStringList { "S 0123456789" } << 12.345 << true << true;

    // Capture protocol 2: bracketed frames, "U" in front for unstable, three equal readings to confirm.
    QTest::newRow("protocolo 2 confirmado na terceira")
        << "protocolo=2" << vezes("[12.345]", 3) << 12.345 << true << true;
    QTest::newRow("protocolo 2 sem confirmar") << "protocolo=2" << vezes("[12.345]", 2) << 0.0 << true << false;
    QTest::newRow("protocolo 2 instavel") << "protocolo=2" << vezes("[U12.345]\r\n", 3) << 12.345 << false << true;
    QTest::newRow("protocolo 2 negativo") << "protocolo=2" << vezes("[-1.5]", 3) << -1.5 << true << true;
    // The weight kept by a refused frame is the one before the last reading: after a fourth equal reading it
    // is the confirmed weight (after only three it would still be 0).
    QTest::newRow("protocolo 2 dois pontos")
        << "protocolo=2" << (vezes("[12.345]", 4) << "[1.2.3]") << 12.345 << true << false;
    QTest::newRow("protocolo 2 U no meio")
        << "protocolo=2" << (vezes("[12.345]", 4) << "[1U2.3]") << 12.345 << true << false;
    QTest::newRow("protocolo 2 colchete a mais")
        << "protocolo=2" << (vezes("[12.345]", 4) << "[[12.3]]") << 12.345 << true << false;
    QTest::newRow("protocolo 2 vazio") << "protocolo=2" << (vezes("[12.345]", 4) << "[]") << 12.345 << true << false;
    QTest::newRow("protocolo 2 ilegivel")
        << "protocolo=2" << (vezes("[12.345]", 4) << "[1 2]") << 12.345 << true << false;
    QTest::newRow("protocolo 2 recusado logo apos confirmar volta ao anterior")
        << "protocolo=2" << (vezes("[12.345]", 3) << "[1.2.3]") << 0.0 << true << false;
    QTest::newRow("protocolo 2 repeticao exigida")
        << "protocolo=2 estab=0 verif=3" << vezes("[12.345]", 3) << 12.345 << false << true;

    // Weighing sequence indicator: a new number is a new box, taken as an emptied scale.
    QTest::newRow("sequencia nova zera") << "forma=1 indicador=1" << QStringList { "0001 012345" } << 0.0 << true
                                         << true;
    QTest::newRow("mesma sequencia le o peso depois do branco")
        << "forma=1 indicador=1 pos=1" << vezes("0001 012345", 2) << 12.345 << true << true;
    QTest::newRow("sequencia seguinte zera de novo")
        << "forma=1 indicador=1" << (vezes("0001 012345", 2) << "0002 013000") << 0.0 << true << true;
}

void TestTBalanca::processarString()
{
    QFETCH(QString, ajustes);
    QFETCH(QStringList, quadros);
    QFETCH(double, peso);
    QFETCH(bool, estavel);
    QFETCH(bool, processada);

    TBalanca balanca;
    configurar(balanca, ajustes);
    if (quadros.isEmpty())
        balanca.processarString(QVariant());
    for (const QString &quadro : std::as_const(quadros))
        balanca.processarString(quadro);

    QCOMPARE(double(balanca.Peso()), peso);
    QCOMPARE(balanca.PesoEstavel(), estavel);
    QCOMPARE(balanca.StringProcessada(), processada);
}

void TestTBalanca::comecaSemPesoNemLeitura()
{
    TBalanca balanca;
    QCOMPARE(double(balanca.Peso()), 0.0);
    QVERIFY(!balanca.PesoEstavel());
    QVERIFY(!balanca.StringProcessada());
    QCOMPARE(balanca.TamanhoBuffer(), qint16(0));
    QCOMPARE(balanca.ProtocoloCapturaPeso(), qint16(0));
}

void TestTBalanca::virgulaComoSeparadorDoLocal()
{
    // Under a comma locale the point left in the field no longer reads; protocol 2 turns its points into commas.
    QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TBalanca balanca;
    configurar(balanca, QStringLiteral("tam=7"));
    balanca.processarString(QStringLiteral("S 0012345"));
    QCOMPARE(double(balanca.Peso()), 12.345);
    balanca.processarString(QStringLiteral("S 1.2.345"));
    QCOMPARE(double(balanca.Peso()), 12.345);
    balanca.processarString(QStringLiteral("S 12,3,45"));
    QCOMPARE(double(balanca.Peso()), 12.345);

    TBalanca protocolo2;
    configurar(protocolo2, QStringLiteral("protocolo=2"));
    for (int i = 0; i < 3; ++i)
        protocolo2.processarString(QStringLiteral("[7.5]"));
    QCOMPARE(double(protocolo2.Peso()), 7.5);
    QLocale::setDefault(QLocale::c());
}

void TestTBalanca::geraStringLeitura_data()
{
    QTest::addColumn<int>("tamanhoBuffer");
    QTest::addColumn<QStringList>("entradas");
    QTest::addColumn<QStringList>("quadros");
    QTest::addColumn<QString>("resto");

    const QString quadro = QStringLiteral("S 012345 ABCDEFGHIJKLMNOP"); // 25 characters
    const QString stx = QStringLiteral("\x02");
    QTest::newRow("sem o inicio fica no buffer") << 0 << QStringList { QString(30, QLatin1Char('x')) }
                                                 << QStringList { QString() } << QString(30, QLatin1Char('x'));
    QTest::newRow("inicio e 25 caracteres")
        << 0 << QStringList { "lixo" + stx + quadro + "resto" } << QStringList { quadro } << QStringLiteral("resto");
    QTest::newRow("quadro em pedacos") << 0
                                       << QStringList { "xx" + stx + quadro.left(10), quadro.mid(10, 10),
                                              quadro.mid(20) }
                                       << QStringList { QString(), QString(), quadro } << QString();
    QTest::newRow("incompleto descarta o que vem antes")
        << 0 << QStringList { QString(30, QLatin1Char('x')) + stx + "abc" } << QStringList { QString() } << stx + "abc";
    QTest::newRow("dois quadros de uma vez")
        << 0 << QStringList { stx + quadro + stx + quadro, QString() } << QStringList { quadro, quadro } << QString();
    QTest::newRow("tamanho configurado") << 10 << QStringList { stx + "0123456789X" } << QStringList { "0123456789" }
                                         << QStringLiteral("X");
    QTest::newRow("menos que o tamanho nada faz")
        << 0 << QStringList { stx + "abc" } << QStringList { QString() } << stx + "abc";
}

void TestTBalanca::geraStringLeitura()
{
    QFETCH(int, tamanhoBuffer);
    QFETCH(QStringList, entradas);
    QFETCH(QStringList, quadros);
    QFETCH(QString, resto);

    TBalanca balanca;
    balanca.setCaracterInicioString(2);
    balanca.setTamanhoBuffer(qint16(tamanhoBuffer));
    QStringList obtidos;
    for (const QString &entrada : std::as_const(entradas))
        obtidos << balanca.geraStringLeitura(entrada);
    QCOMPARE(obtidos, quadros);
    QCOMPARE(balanca.StringSerial(), resto);
}

void TestTBalanca::geraStringLeituraGuardaSoAsUltimas200()
{
    TBalanca balanca;
    balanca.setCaracterInicioString(2);
    QString ruido;
    for (int i = 0; i < 25; ++i)
        ruido += QStringLiteral("0123456789");
    QCOMPARE(balanca.geraStringLeitura(ruido), QString());
    QCOMPARE(balanca.StringSerial(), ruido.right(200));
    // The start code is found in what was kept.
    QCOMPARE(balanca.geraStringLeitura(QStringLiteral("\x02") + ruido.left(25)), ruido.left(25));
    QCOMPARE(balanca.StringSerial(), QString());
}

QTEST_GUILESS_MAIN(TestTBalanca)
#include "tst_TBalanca.moc"
