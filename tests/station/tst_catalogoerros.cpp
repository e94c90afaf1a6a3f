// The error catalogue, the grid's colour rule, the receive fields' waits, and the printed error table.

#include "CatalogoErros.h"
#include "ModeloProducao.h"
#include "RelatorioTabelaErros.h"
#include "UltimoValor.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <thread>

using namespace korva::station;
using namespace std::chrono_literals;

namespace {

QString executar(const QString &programa, const QStringList &argumentos)
{
    QProcess processo;
    processo.start(programa, argumentos);
    if (!processo.waitForFinished(30000) || processo.exitCode() != 0)
        return {};
    return QString::fromUtf8(processo.readAllStandardOutput());
}

} // namespace

class TstCatalogoErros : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void textosComplementados()
    {
        // The reader's raw text follows the catalogue text, so the stored message is longer than it.
        QCOMPARE(Erros::ERROR_0019(QStringLiteral("ABC")).texto,
            QStringLiteral("ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.: ABC"));
        QCOMPARE(Erros::ERROR_0022(QStringLiteral("1234"), 1520.5).texto,
            QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 1234 ), falta pesar 1.520,50 Kg, é "
                           "necessário concluir a mesma!"));
    }

    void tabelaDeErros()
    {
        const QList<Erros::LinhaTabelaErros> tabela = Erros::tabelaErros();
        QStringList codigos;
        for (const auto &linha : tabela)
            codigos << linha.CODIGO;
        QStringList esperados;
        for (int codigo = 1; codigo <= 22; ++codigo)
            esperados << QStringLiteral("ERROR_%1").arg(codigo, 4, 10, QLatin1Char('0'));
        for (int codigo = 9992; codigo <= 9999; ++codigo)
            esperados << QStringLiteral("ERROR_%1").arg(codigo);
        // Codes never raised (0003, 0007, 0013, 9998) are listed; the conveyor-specific 0023 to 0028 are not.
        QCOMPARE(codigos, esperados);

        auto linha = [&](const QString &codigo) {
            for (const auto &l : tabela)
                if (l.CODIGO == codigo)
                    return l;
            return Erros::LinhaTabelaErros {};
        };
        QCOMPARE(linha(QStringLiteral("ERROR_0005")).DESCRICAO,
            QStringLiteral("Código com etiqueta de caixa gerada (Caixa já utilizada)"));
        QCOMPARE(linha(QStringLiteral("ERROR_0010")).DESCRICAO, Erros::ERROR_0010.texto);
        QCOMPARE(linha(QStringLiteral("ERROR_0019")).DESCRICAO,
            QStringLiteral("Layout de etiqueta com diferença no tamanho de caracteres permitidos."));
        QCOMPARE(
            linha(QStringLiteral("ERROR_0020")).DESCRICAO, QStringLiteral("Caixa selecionada para Coleta de Amostra."));
        QCOMPARE(linha(QStringLiteral("ERROR_0021")).DESCRICAO,
            QStringLiteral("O.P já atingiu a quantidade de peso programada para este produto."));
        QCOMPARE(linha(QStringLiteral("ERROR_0022")).DESCRICAO, QStringLiteral("Falta pesar o restante da O.P"));
        QCOMPARE(linha(QStringLiteral("ERROR_9999")).DESCRICAO, QStringLiteral("Erro geral"));

        QCOMPARE(linha(QStringLiteral("ERROR_0001")).LABEL2, QStringLiteral("0000000000000000000000%12345g"));
        QCOMPARE(linha(QStringLiteral("ERROR_0002")).LABEL1,
            QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g"));
        QCOMPARE(linha(QStringLiteral("ERROR_0006")).LABEL2, QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP"));
        QCOMPARE(linha(QStringLiteral("ERROR_0010")).LABEL2, QStringLiteral("CCCCCCCCCSSSSSSSSSST00%12345g"));
        for (const char *codigo : { "ERROR_0003", "ERROR_0004", "ERROR_0007", "ERROR_0009" }) {
            QCOMPARE(linha(QLatin1String(codigo)).LABEL1,
                QStringLiteral("CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g"));
            QCOMPARE(linha(QLatin1String(codigo)).LABEL2, QStringLiteral("CCCCCCCCCSSSSSSSSSSTPP%12345g"));
        }
        for (const char *codigo : { "ERROR_0011", "ERROR_0022", "ERROR_9992", "ERROR_9999" })
            QVERIFY(linha(QLatin1String(codigo)).LABEL1.isEmpty() && linha(QLatin1String(codigo)).LABEL2.isEmpty());
    }

    void corDaLinha_data()
    {
        QTest::addColumn<QVariant>("mensagem");
        QTest::addColumn<QString>("cor");
        QTest::newRow("box already used") << QVariant(Erros::ERROR_0005.texto) << QStringLiteral("#ffff80");
        QTest::newRow("no pre-label") << QVariant(Erros::ERROR_0001.texto) << QStringLiteral("#ff7575");
        QTest::newRow("general error with message")
            << QVariant(Erros::ERROR_9999_com(QStringLiteral("x")).texto) << QStringLiteral("#ff7575");
        QTest::newRow("reader text appended")
            << QVariant(Erros::ERROR_0019(QStringLiteral("123")).texto) << QStringLiteral("#ff7575");
        QTest::newRow("leading blanks") << QVariant(QStringLiteral("  ERROR_0005: x")) << QStringLiteral("#ffff80");
        QTest::newRow("recorded box") << QVariant(QStringLiteral("Gerado Lote Entrada")) << QString();
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::QString)) << QString();
        QTest::newRow("code zero") << QVariant(QStringLiteral("ERROR_0000: nada")) << QString();
        QTest::newRow("no digits after ERROR") << QVariant(QStringLiteral("ERROR geral sem código")) << QString();
    }
    void corDaLinha()
    {
        QFETCH(QVariant, mensagem);
        QFETCH(QString, cor);
        const std::optional<QColor> resultado = corDaMensagem(mensagem);
        QCOMPARE(resultado ? resultado->name() : QString(), cor);
    }

    void esperaDoCampoRecebido()
    {
        UltimoValor campo;
        std::stop_source parada;

        // Wakes on a write from another thread.
        std::thread escritor([&] {
            std::this_thread::sleep_for(50ms);
            campo.definir(QStringLiteral("PESO"));
        });
        QCOMPARE(campo.esperar(parada.get_token()), QStringLiteral("PESO"));
        escritor.join();
        QCOMPARE(campo.tomar(), QStringLiteral("PESO"));
        QCOMPARE(campo.ler(), QString());

        // A deadline without data gives nothing.
        QCOMPARE(campo.esperar(parada.get_token(), UltimoValor::Relogio::now() + 30ms), QString());

        // A text already handled is not handed again; a later write of the same text is.
        quint64 vista = 0;
        campo.definir(QStringLiteral("A"));
        QCOMPARE(campo.esperarNovo(parada.get_token(), vista), QStringLiteral("A"));
        QCOMPARE(campo.esperarNovo(parada.get_token(), vista, UltimoValor::Relogio::now() + 30ms), QString());
        campo.definir(QStringLiteral("A"));
        QCOMPARE(campo.esperarNovo(parada.get_token(), vista), QStringLiteral("A"));

        // The stop request ends a wait that has no deadline.
        campo.limpar();
        std::thread parador([&] {
            std::this_thread::sleep_for(50ms);
            parada.request_stop();
        });
        QCOMPARE(campo.esperar(parada.get_token()), QString());
        parador.join();
    }

    void tabelaImpressa()
    {
        QTemporaryDir pasta;
        const QString arquivo = pasta.filePath(QStringLiteral("tabela.pdf"));
        RelatorioTabelaErros relatorio;
        relatorio.linhas = Erros::tabelaErros();
        int carregamentos = 0;
        relatorio.carregarLogotipo = [&] {
            ++carregamentos;
            QImage logo(120, 60, QImage::Format_RGB32);
            logo.fill(Qt::darkRed);
            return logo;
        };
        relatorio.salvarPdf(arquivo);
        relatorio.salvarPdf(arquivo);
        QCOMPARE(carregamentos, 1);

        const QString info = executar(QStringLiteral("pdfinfo"), { arquivo });
        QVERIFY2(info.contains(QStringLiteral("(letter)")), qPrintable(info));
        const int paginas
            = info.section(QStringLiteral("Pages:"), 1).section(QLatin1Char('\n'), 0, 0).trimmed().toInt();
        QVERIFY(paginas >= 1);

        const QString texto
            = executar(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), arquivo, QStringLiteral("-") });
        QVERIFY(texto.contains(QStringLiteral("Tabela de Erros do PLC / ERP")));
        QVERIFY(texto.contains(QStringLiteral("Código DataMatrix")));
        QVERIFY(texto.contains(QStringLiteral("Descrição do Erro")));
        QVERIFY(texto.contains(QStringLiteral("Página 1 de %1").arg(paginas)));
        QVERIFY(texto.contains(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
        qsizetype posicao = 0;
        for (const auto &linha : Erros::tabelaErros()) {
            const qsizetype encontrada = texto.indexOf(linha.CODIGO, posicao);
            QVERIFY2(encontrada > posicao, qPrintable(linha.CODIGO));
            posicao = encontrada;
        }
        QVERIFY(!texto.contains(QStringLiteral("ERROR_0023")));
        // The example strings stand one above the other.
        const qsizetype label1 = texto.indexOf(QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g"));
        const qsizetype label2 = texto.indexOf(QStringLiteral("0000000000000000000000%12345g"));
        QVERIFY(label1 >= 0 && label2 > label1);
        QVERIFY(texto.mid(label1, label2 - label1).contains(QLatin1Char('\n')));

        const QString imagens = executar(QStringLiteral("pdfimages"), { QStringLiteral("-list"), arquivo });
        QCOMPARE(imagens.count(QStringLiteral("image")), paginas);
    }
};

QTEST_MAIN(TstCatalogoErros)
#include "tst_catalogoerros.moc"
