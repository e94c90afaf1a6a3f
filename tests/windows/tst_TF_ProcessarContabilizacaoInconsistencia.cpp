// The inconsistency window on a real plant: heading, grid, footer and the printed report.

#include "CommonRoutines.h"
#include "JanelasTeste.h"
#include "ModeloConsulta.h"
#include "Session.h"
#include "TF_ProcessarContabilizacaoInconsistencia.h"
#include "TestPlant.h"

#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace korva;
using korva::test::executar;

// Each test builds and binds its own plant for the engine in its data row.
class TstInconsistencias : public QObject
{
    Q_OBJECT

    static QString descricaoLonga()
    {
        // The text grows past 320 characters and ends with a marker. The grid cuts it at 250,
        // dropping the marker, while the PDF check below still expects "XYZFINAL".
        QString texto = QStringLiteral("Conta contábil não parametrizada para o evento de produção");
        while (texto.size() < 320)
            texto += QStringLiteral(" evento de baixa sem conta");
        return texto + QStringLiteral(" XYZFINAL");
    }

    // A null usuario falls back through COALESCE to usuario_banco(), so rows belong to the session
    // user unless another is given. The chave is "PRD-" plus the document.
    static void inserir(int empresa, const QString &data, const QString &especie, const QString &documento,
        const QString &descricao, const QVariant &usuario = QVariant())
    {
        executar(QStringLiteral("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, "
                                "especie, documento, descricao_erro, usuario) VALUES (:empresa, :data, :chave, "
                                ":especie, :documento, :descricao, COALESCE(:usuario, usuario_banco()))"),
            { { QStringLiteral("empresa"), empresa }, { QStringLiteral("usuario"), usuario },
                { QStringLiteral("data"), QDateTime::fromString(data, Qt::ISODate) },
                { QStringLiteral("chave"), QStringLiteral("PRD-") + documento }, { QStringLiteral("especie"), especie },
                { QStringLiteral("documento"), documento }, { QStringLiteral("descricao"), descricao } });
    }

private slots:
    // The Brazilian locale sets the dd/MM/yyyy dates and the texts compared below.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil)); }

    void janelaERelatorio_data() { test::addEngineRows(); }
    void janelaERelatorio()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        executar(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (1, "
                                "'Frigorífico Serra Azul Ltda')"));
        // Company 1 becomes the session company. Only two of the three rows count, since the third
        // belongs to OUTRO, giving "Total:2".
        db::setSessionCompanyOn(plant->db, 1);
        inserir(
            1, QStringLiteral("2024-03-05T10:00:00"), QStringLiteral("NF"), QStringLiteral("000123"), descricaoLonga());
        inserir(1, QStringLiteral("2024-03-04T08:30:00"), QStringLiteral("PRODUCAO"), QStringLiteral("000077"),
            QStringLiteral("Centro de custo <inativo> & sem rateio"));
        // Another user's posting, on the same server at the same time: not this user's to see.
        inserir(1, QStringLiteral("2024-03-01T07:00:00"), QStringLiteral("NF"), QStringLiteral("000999"),
            QStringLiteral("De outro usuário"), QStringLiteral("OUTRO"));

        TF_ProcessarContabilizacaoInconsistencia janela;
        QCOMPARE(janela.windowTitle(), QStringLiteral("Inconsistências Contábeis"));
        // The heading holds the company name in upper case.
        QCOMPARE(janela.sEmpresaContabil, QStringLiteral("FRIGORÍFICO SERRA AZUL LTDA"));
        const QString hoje = db::DataServidor().toString(QStringLiteral("dd/MM/yyyy"));
        // The period runs from the server's date to the same date.
        QCOMPARE(janela.sPeriodoContabil, hoje + QStringLiteral(" a ") + hoje);

        QVERIFY(janela.reabrirConsulta());
        QCOMPARE(janela.rodapeTotal->text(), QStringLiteral("Total:2"));
        const QAbstractItemModel *grade = janela.cxGrid1->model();
        QStringList titulos;
        for (int c = 0; c < grade->columnCount(); ++c)
            titulos << grade->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titulos, (QStringList { "Empresa", "Data", "Chave", "Espécie", "Documento", "Descrição" }));
        // Ordered by date: the older row first; the grid's description stops at 250 characters.
        QCOMPARE(grade->index(0, 4).data().toString(), QStringLiteral("000077"));
        QCOMPARE(grade->index(0, 1).data().toString(), QStringLiteral("04/03/2024 08:30:00"));
        const QString naGrade = grade->index(1, 5).data().toString();
        QCOMPARE(naGrade, descricaoLonga().left(250));

        // The directory and the PDF in it are removed when pasta leaves scope.
        QTemporaryDir pasta;
        const QString pdf = pasta.filePath(QStringLiteral("inconsistencias.pdf"));
        janela.Relatorio().salvarPdf(pdf);
        const QString texto = test::textoPdf(pdf);
        QVERIFY2(!texto.isEmpty(), "pdftotext read nothing");
        // "<inativo> & sem rateio" must appear literally, markup characters included.
        for (const char *esperado :
            { "Relação Inconsistências Contabilização", "Empresa:", "FRIGORÍFICO SERRA AZUL LTDA",
                "Período:", "Espécie", "Documento", "Descrição", "Chave", "000123", "PRODUCAO",
                "<inativo> & sem rateio", "XYZFINAL", "Korva - Sistemas Corporativos - RB", "Emissão:", "Pag.: 1" })
            QVERIFY2(texto.contains(QString::fromUtf8(esperado)), esperado);
        QVERIFY(texto.contains(hoje + QStringLiteral(" a ") + hoje));
    }

    void semEmpresaETabelaVazia_data() { test::addEngineRows(); }
    // With no session company the heading reads "<Todas>". An empty table makes reabrirConsulta
    // return false and the footer read "Total:0".
    void semEmpresaETabelaVazia()
    {
        QFETCH(int, engine);
        auto plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        db::setSessionCompanyOn(plant->db, QVariant());
        TF_ProcessarContabilizacaoInconsistencia janela;
        QCOMPARE(janela.sEmpresaContabil, QStringLiteral("<Todas>"));
        QVERIFY(!janela.reabrirConsulta());
        QCOMPARE(janela.rodapeTotal->text(), QStringLiteral("Total:0"));
    }
};

QTEST_MAIN(TstInconsistencias)
#include "tst_TF_ProcessarContabilizacaoInconsistencia.moc"
