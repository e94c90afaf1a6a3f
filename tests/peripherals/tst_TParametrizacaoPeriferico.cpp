#include "TParametrizacaoPeriferico.h"

#include "Query.h"
#include "TestPlant.h"

#include <QTest>

using namespace korva::peripherals;
using korva::db::Query;

namespace {

const QString Estacao = QStringLiteral("BALANCA-01");

// Inserts one row; the column names are this test's own constants.
void inserir(const QString &tabela, const QVariantMap &colunas)
{
    QStringList nomes;
    QStringList parametros;
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it) {
        nomes << it.key();
        parametros << QLatin1Char(':') + it.key();
    }
    Query q;
    q << QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
             .arg(tabela, nomes.join(QLatin1Char(',')), parametros.join(QLatin1Char(',')));
    for (auto it = colunas.cbegin(); it != colunas.cend(); ++it)
        q.bind(it.key(), it.value());
    q.exec();
}

void estacao(QVariantMap colunas)
{
    colunas.insert(QStringLiteral("id_parametro_balanca"), 1);
    colunas.insert(QStringLiteral("codigo_empresa"), 1);
    colunas.insert(QStringLiteral("estacao"), Estacao);
    inserir(QStringLiteral("korva_pcp.parametro_balanca"), colunas);
}

void item(int id, QVariantMap colunas)
{
    colunas.insert(QStringLiteral("id_parametro_balanca_item"), id);
    colunas.insert(QStringLiteral("id_parametro_balanca"), 1);
    inserir(QStringLiteral("korva_pcp.parametro_balanca_item"), colunas);
}

TParametrizacaoPeriferico carregar(int item, int empresa = 1)
{
    TParametrizacaoPeriferico p;
    p.Parametrizado = true; // whatever the record held is reset first
    p.PortaComunicacao = QStringLiteral("LIXO");
    CarregarParametrizacaoPeriferico(empresa, Estacao, item, p);
    return p;
}

} // namespace

class TestTParametrizacaoPeriferico : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<korva::test::TestPlant> planta()
    {
        QFETCH(int, engine);
        auto plant = korva::test::createPlant(korva::db::Engine(engine));
        if (plant)
            plant->bindDataBase();
        return plant;
    }

private slots:
    void semLinhaFicaOPadrao_data() { korva::test::addEngineRows(); }
    void semLinhaFicaOPadrao();
    void itemSenaoEstacaoSenaoModelo_data() { korva::test::addEngineRows(); }
    void itemSenaoEstacaoSenaoModelo();
    void conversoes_data() { korva::test::addEngineRows(); }
    void conversoes();
    void escolhaDoItem_data() { korva::test::addEngineRows(); }
    void escolhaDoItem();
    void paridadeEControleDeFluxo_data();
    void paridadeEControleDeFluxo();
};

void TestTParametrizacaoPeriferico::semLinhaFicaOPadrao()
{
    auto plant = planta();
    QVERIFY(plant);
    estacao({ { QStringLiteral("porta"), QStringLiteral("COM1") } });

    // Another company's station is not ours.
    const TParametrizacaoPeriferico p = carregar(0, 2);
    QVERIFY(!p.Parametrizado);
    QCOMPARE(p.UtilizaEstabilizacaoBalanca, 1);
    QCOMPARE(p.UtilizaEstabilizacaoBalancao, 1);
    QCOMPARE(p.PortaComunicacao, QString());
    QCOMPARE(p.TipoRotinaBalanca, QString());
    QCOMPARE(p.BitsParada, 0.0);
    QCOMPARE(p.Paridade, ppNenhum);
    QCOMPARE(p.ControleFluxo, cfNenhum);
    QCOMPARE(p.id_parametro_balanca_item.toInt(), 0);
    QCOMPARE(p.id_parametro_balanca.toInt(), 0);
}

void TestTParametrizacaoPeriferico::itemSenaoEstacaoSenaoModelo()
{
    auto plant = planta();
    QVERIFY(plant);
    inserir(QStringLiteral("korva_pcp.balanca"),
        { { QStringLiteral("id_balanca"), 5 }, { QStringLiteral("nome_modelo_balanca"), QStringLiteral("toledo") },
            { QStringLiteral("rotina"), QStringLiteral("g") }, { QStringLiteral("forma_envio_peso"), 1 },
            { QStringLiteral("tamanho_seq_pesagem"), 4 } });
    estacao({ { QStringLiteral("balanca"), QStringLiteral("filizola") },
        { QStringLiteral("porta"), QStringLiteral("COM1") }, { QStringLiteral("sleep"), 50 },
        { QStringLiteral("tamanho_string"), 6 }, { QStringLiteral("numero_decimais"), 3 },
        { QStringLiteral("bits_segundos"), 9600 }, { QStringLiteral("porta_leitor"), QStringLiteral("com2") },
        { QStringLiteral("string_fim_leitor"), QStringLiteral("\r\n") },
        { QStringLiteral("utiliza_estabilizacao_balancao"), 0 }, { QStringLiteral("usa_spool_impressao_etiqueta"), 1 },
        { QStringLiteral("terminal_dif"), 1 } });
    item(10,
        { { QStringLiteral("id_balanca"), 5 }, { QStringLiteral("padrao"), 1 },
            { QStringLiteral("porta"), QStringLiteral("com7") }, { QStringLiteral("numero_decimais"), 2 },
            { QStringLiteral("tamanho_buffer"), 12 }, { QStringLiteral("comunicacao"), QStringLiteral("I") },
            { QStringLiteral("ip"), QStringLiteral("10.0.0.9") }, { QStringLiteral("ip_porta"), 40001 },
            { QStringLiteral("tamanho_seq_pesagem"), 6 }, { QStringLiteral("protocolo_captura_peso"), 1 },
            { QStringLiteral("detectar_porta_serial"), 1 } });

    const TParametrizacaoPeriferico p = carregar(0);
    QVERIFY(p.Parametrizado);
    QCOMPARE(p.PortaComunicacao, QStringLiteral("COM7")); // the item's, in upper case
    QCOMPARE(p.NumeroDecimais, 2); // the item's
    QCOMPARE(p.TamanhoString, 6); // the station's
    QCOMPARE(p.TempoEspera, 50);
    QCOMPARE(p.BitsSegundos, 9600);
    QCOMPARE(p.Balanca, QStringLiteral("TOLEDO")); // the model's
    QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G"));
    QCOMPARE(p.FormaEnvioPeso, 1); // the model's
    QCOMPARE(p.TamanhoIndicadorPesagem, 6); // the item's over the model's
    QCOMPARE(p.TamanhoBuffer, 12);
    QCOMPARE(p.PortaComunicacaoLeitor, QStringLiteral("COM2"));
    QCOMPARE(p.StringFimLeitor, QStringLiteral("\r\n"));
    QCOMPARE(p.UtilizaEstabilizacaoBalancao, 0);
    QVERIFY(p.UsaSpoolImpressaoEtiqueta);
    QCOMPARE(p.terminalDIF, qint16(1));
    QCOMPARE(p.balancaComunicacao, QStringLiteral("I"));
    QCOMPARE(p.balancaIP, QStringLiteral("10.0.0.9"));
    QCOMPARE(quint16(p.balancaIpPorta), quint16(40001));
    QCOMPARE(p.protocoloBalancaPrix, qint16(1));
    QCOMPARE(p.protocoloCapturaPeso, qint16(1));
    QCOMPARE(p.detectar_porta_serial, qint16(1));
    QCOMPARE(p.id_parametro_balanca_item.toDouble(), 10.0);
    QCOMPARE(p.id_parametro_balanca.toDouble(), 1.0);
}

void TestTParametrizacaoPeriferico::conversoes()
{
    auto plant = planta();
    QVERIFY(plant);
    // No model: the station's scale name and the generic routine.
    estacao({ { QStringLiteral("balanca"), QStringLiteral("filizola") },
        { QStringLiteral("caracter_estab"), QStringLiteral("ST") },
        { QStringLiteral("caracter_zerada"), QStringLiteral("ZZ") },
        { QStringLiteral("variacao_verificacao_peso"), 0.5 }, { QStringLiteral("equip_clas_bits_parada"), 1.5 },
        { QStringLiteral("bits_parada"), 1.5 }, { QStringLiteral("paridade"), QStringLiteral("ímpar") },
        { QStringLiteral("paridade_leitor"), QStringLiteral("impar") },
        { QStringLiteral("controle_fluxo"), QStringLiteral("XON") },
        { QStringLiteral("controle_fluxo_leitor"), QStringLiteral("hardware") } });
    item(10, { { QStringLiteral("variacao_verificacao_peso"), 2.5 } });

    const TParametrizacaoPeriferico p = carregar(0);
    QVERIFY(p.Parametrizado);
    QCOMPARE(p.Balanca, QStringLiteral("FILIZOLA"));
    QCOMPARE(p.TipoRotinaBalanca, QStringLiteral("G"));
    QCOMPARE(p.CaracterEstab, QStringLiteral("S"));
    QCOMPARE(p.CaracterOsc, QStringLiteral("Z"));
    QCOMPARE(p.VariacaoVerificacaoPeso, 2.0); // 2.5, halves to even
    QCOMPARE(p.EquipClasBitsParada, 2.0); // 1.5
    QCOMPARE(p.BitsParada, 1.5);
    QCOMPARE(p.Paridade, ppImpar);
    QCOMPARE(p.ParidadeLeitor, ppEspaco);
    QCOMPARE(p.ParidadeLeitor2, ppEspaco); // null
    QCOMPARE(p.ControleFluxo, cfNenhum);
    QCOMPARE(p.ControleFluxoLeitor, cfHardware);
    // Null in the item and the station: 0, not the default 1.
    QCOMPARE(p.UtilizaEstabilizacaoBalanca, 0);

    Query q;
    q << "UPDATE korva_pcp.parametro_balanca_item SET variacao_verificacao_peso = :v";
    q.bind(QStringLiteral("v"), 0.5).exec();
    QCOMPARE(carregar(0).VariacaoVerificacaoPeso, 0.0);
    q.bind(QStringLiteral("v"), 1.5).exec();
    QCOMPARE(carregar(0).VariacaoVerificacaoPeso, 2.0);
}

void TestTParametrizacaoPeriferico::escolhaDoItem()
{
    auto plant = planta();
    QVERIFY(plant);
    estacao({ { QStringLiteral("porta"), QStringLiteral("COM1") } });

    // A station without items still has its row, with no item identifier.
    TParametrizacaoPeriferico p = carregar(0);
    QVERIFY(p.Parametrizado);
    QCOMPARE(p.PortaComunicacao, QStringLiteral("COM1"));
    QVERIFY(p.id_parametro_balanca_item.isNull());

    item(10, { { QStringLiteral("padrao"), 0 }, { QStringLiteral("porta"), QStringLiteral("COM2") } });
    item(11, { { QStringLiteral("padrao"), 1 }, { QStringLiteral("porta"), QStringLiteral("COM3") } });
    QCOMPARE(carregar(0).PortaComunicacao, QStringLiteral("COM3")); // the default item
    QCOMPARE(carregar(10).PortaComunicacao, QStringLiteral("COM2")); // asked for by id, default or not
    QVERIFY(!carregar(99).Parametrizado);
}

void TestTParametrizacaoPeriferico::paridadeEControleDeFluxo_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("paridade");
    QTest::addColumn<int>("fluxo");
    QTest::newRow("nenhum") << "Nenhum" << int(ppNenhum) << int(cfNenhum);
    QTest::newRow("par") << "par" << int(ppPar) << int(cfNenhum);
    QTest::newRow("ímpar") << QStringLiteral("ímpar") << int(ppImpar) << int(cfNenhum);
    QTest::newRow("ÍMPAR") << QStringLiteral("ÍMPAR") << int(ppImpar) << int(cfNenhum);
    QTest::newRow("impar sem acento") << "IMPAR" << int(ppEspaco) << int(cfNenhum);
    QTest::newRow("marca") << "Marca" << int(ppMarca) << int(cfNenhum);
    QTest::newRow("vazio") << "" << int(ppEspaco) << int(cfNenhum);
    QTest::newRow("software") << "software" << int(ppEspaco) << int(cfSoftware);
    QTest::newRow("com branco") << "PAR " << int(ppEspaco) << int(cfNenhum);
}

void TestTParametrizacaoPeriferico::paridadeEControleDeFluxo()
{
    QFETCH(QString, texto);
    QFETCH(int, paridade);
    QFETCH(int, fluxo);
    QCOMPARE(int(paridadeDeTexto(texto)), paridade);
    QCOMPARE(int(controleFluxoDeTexto(texto)), fluxo);
}

QTEST_GUILESS_MAIN(TestTParametrizacaoPeriferico)
#include "tst_TParametrizacaoPeriferico.moc"
