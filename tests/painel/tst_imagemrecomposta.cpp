// The last box's label picture on a real SQLite demo plant read through a read-only connection: the box's layout
// composed again and drawn at its density, and the boxes whose label cannot be composed (no layout, a layout whose
// data needs a write) left without a picture, the plant untouched.

#include "ImagemRecomposta.h"
#include "TestPlant.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace korva;
using namespace korva::painel;

class TestImagemRecomposta : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::TestPlant> m_planta;

    QVariant escalar(const QString &sql)
    {
        QSqlQuery q(m_planta->db);
        if (!q.exec(sql) || !q.next())
            qFatal("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return q.value(0);
    }

    // Records a box of the product on line 1, as a station does; its production row's id.
    qint64 gravarCaixa(const QString &numero, int produto)
    {
        const qint64 id = escalar(QStringLiteral("SELECT MAX(m) + 1 FROM (SELECT MAX(id_lote_entrada) AS m FROM"
                                                 " korva_pcp.lote_entrada UNION ALL SELECT MAX(id_producao_automatica)"
                                                 " FROM korva_pcp.producao_automatica) t"))
                              .toLongLong();
        QSqlQuery q(m_planta->db);
        const QString produtoSql = produto > 0 ? QString::number(produto) : QStringLiteral("NULL");
        if (!q.exec(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa,"
                                   " sequencial_produto, id_linha_producao, peso, quantidade, data_producao,"
                                   " data_validade) VALUES (%1, '%2', %3, 1, 12.5, 4, sysdate(), sysdate())")
                        .arg(id)
                        .arg(numero, produtoSql))
            || !q.exec(QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica,"
                                      " id_linha_producao, id_lote_entrada, mensagem_erro, data_criacao)"
                                      " VALUES (%1, 1, %1, 'Gerado Lote Entrada', sysdate())")
                           .arg(id)))
            qFatal("%s", qPrintable(q.lastError().text()));
        return id;
    }

private slots:
    void initTestCase()
    {
        m_planta = test::createPlant(db::Engine::Sqlite, true);
        // Product 2's labels come from a layout whose data takes a number from a sequence: a write.
        QSqlQuery q(m_planta->db);
        QVERIFY2(q.exec(QStringLiteral(
                     "INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, tipo, id_idioma, sql, ativo,"
                     " novo_layout, layout_etiqueta) VALUES (90, 'Numera', 'ETQ', 1,"
                     " 'SELECT nextval(''korva_pcp.sq_numero_caixa'') AS n FROM dual WHERE :NUMERO_CAIXA IS NOT NULL',"
                     " 1, 1, '^XA^PW400^LL200^FO10,10^A0N,30,30^FD<<N>>^FS^XZ')"))
                && q.exec(QStringLiteral("INSERT INTO korva_mat.material (id_material, descricao, id_layout_exp)"
                                         " VALUES (90, 'Numera', 90)"))
                && q.exec(QStringLiteral("UPDATE korva_ven.produto SET id_material = 90 WHERE sequencial_produto = 2")),
            qPrintable(q.lastError().text()));
    }

    void cleanupTestCase() { m_planta.reset(); }

    void imagem_data()
    {
        QTest::addColumn<int>("produto");
        QTest::addColumn<QSize>("tamanho"); // empty: no picture
        QTest::newRow("the product's layout, 203 dpi") << 1 << QSize(800, 600);
        QTest::newRow("a layout whose data needs a write") << 2 << QSize();
        QTest::newRow("a box without a product") << 0 << QSize();
    }
    void imagem()
    {
        QFETCH(int, produto);
        QFETCH(QSize, tamanho);
        const QString numero = QStringLiteral("R%1").arg(produto);
        RegistroProducao caixa;
        caixa.id = gravarCaixa(numero, produto);
        caixa.linha = 1;
        caixa.gravada = true;
        caixa.numeroCaixa = numero;
        caixa.codigoProduto = produto > 0
            ? escalar(QStringLiteral("SELECT codigo_produto FROM korva_ven.produto WHERE sequencial_produto = %1")
                          .arg(produto))
                  .toString()
            : QString();
        caixa.peso = 12.5;
        caixa.quando = QDateTime::currentDateTime();
        const QVariant usoAntes = escalar(QStringLiteral("SELECT data_utilizacao FROM korva_ven.layout_exp"
                                                         " WHERE id_layout_exp = 1"));
        const QVariant sequenciaAntes
            = escalar(QStringLiteral("SELECT COUNT(*) || '-' || COALESCE(MAX(valor), 0) FROM korva.sequencia"));

        ImagemRecomposta imagens(m_planta->config);
        ImagensGuardadas guardadas(imagens);
        // The first request may come before the picture is made: the page then shows the box's data.
        QByteArray png;
        QTRY_VERIFY_WITH_TIMEOUT(!(png = guardadas.png(1, caixa)).isEmpty() || !tamanho.isValid(), 10000);
        if (!tamanho.isValid()) {
            // A box without a picture stays without one, asked again.
            QTest::qWait(500);
            QVERIFY(guardadas.png(1, caixa).isEmpty());
        } else {
            QBuffer buffer(&png);
            QImageReader leitor(&buffer, "png");
            const QImage imagem = leitor.read();
            QVERIFY2(!imagem.isNull(), qPrintable(leitor.errorString()));
            QCOMPARE(imagem.size(), tamanho);
            QCOMPARE(imagem.dotsPerMeterX(), 8000);
            int escuros = 0;
            for (int y = 0; y < imagem.height(); ++y)
                for (int x = 0; x < imagem.width(); ++x)
                    escuros += qGray(imagem.pixel(x, y)) < 128;
            // Text and a barcode: far from blank, far from black.
            QVERIFY2(
                escuros > 5000 && escuros < imagem.width() * imagem.height() / 2, qPrintable(QString::number(escuros)));
        }
        // Nothing was written: the layout's use date and the sequences are as they were.
        QCOMPARE(escalar(QStringLiteral("SELECT data_utilizacao FROM korva_ven.layout_exp WHERE id_layout_exp = 1")),
            usoAntes);
        QCOMPARE(escalar(QStringLiteral("SELECT COUNT(*) || '-' || COALESCE(MAX(valor), 0) FROM korva.sequencia")),
            sequenciaAntes);
    }
};

QTEST_MAIN(TestImagemRecomposta)
#include "tst_imagemrecomposta.moc"
