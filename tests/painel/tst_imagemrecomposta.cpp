// The last box's label picture on a real SQLite demo plant read through a read-only connection: the box's layout
// composed again and drawn at its density, and the boxes whose label cannot be composed (no layout, a layout whose
// data needs a write) left without a picture, the plant untouched.

#include "Aliases.h"
#include "Connection.h"
#include "ImagemRecomposta.h"
#include "LeitorPlanta.h"
#include "ServidorPainel.h"
#include "TestPlant.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <map>

using namespace korva;
using namespace korva::painel;

class TestImagemRecomposta : public QObject
{
    Q_OBJECT

    std::map<int, std::unique_ptr<test::TestPlant>> m_plantas;
    test::TestPlant *m_planta = nullptr;

    // The engine's demo plant, with product 2's labels from a layout whose data takes a number from a sequence (a
    // write); null when the engine has no test server.
    test::TestPlant *planta(db::Engine engine)
    {
        std::unique_ptr<test::TestPlant> &planta = m_plantas[int(engine)];
        if (planta || (engine == db::Engine::Postgres && !test::postgresAvailable()))
            return planta.get();
        planta = test::createPlant(engine, true);
        QSqlQuery q(planta->db);
        if (!q.exec(QStringLiteral(
                "INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, tipo, id_idioma, sql, ativo,"
                " novo_layout, layout_etiqueta) VALUES (90, 'Numera', 'ETQ', 1,"
                " 'SELECT nextval(''korva_pcp.sq_numero_caixa'') AS n FROM dual WHERE CAST(:NUMERO_CAIXA AS "
                "varchar(30)) IS NOT NULL',"
                " 1, 1, '^XA^PW400^LL200^FO10,10^A0N,30,30^FD<<N>>^FS^XZ')"))
            || !q.exec(QStringLiteral("INSERT INTO korva_mat.material (id_material, descricao, id_layout_exp)"
                                      " VALUES (90, 'Numera', 90)"))
            || !q.exec(QStringLiteral("UPDATE korva_ven.produto SET id_material = 90 WHERE sequencial_produto = 2")))
            qFatal("%s", qPrintable(q.lastError().text()));
        return planta.get();
    }

    QVariant sequencia()
    {
        return escalar(m_planta->config.engine == db::Engine::Sqlite
                ? QStringLiteral("SELECT valor FROM korva.sequencia WHERE nome = 'korva_pcp.sq_numero_caixa'")
                : QStringLiteral("SELECT last_value FROM korva_pcp.sq_numero_caixa"));
    }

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
    void cleanupTestCase() { m_plantas.clear(); }

    void imagem_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<int>("produto");
        QTest::addColumn<bool>("imagem");
        for (const db::Engine engine : { db::Engine::Sqlite, db::Engine::Postgres }) {
            const QByteArray nome = db::engineName(engine).toUtf8();
            QTest::newRow(nome + ": the product's layout, 203 dpi") << int(engine) << 1 << true;
            QTest::newRow(nome + ": a layout whose data needs a write") << int(engine) << 2 << false;
            QTest::newRow(nome + ": a box without a product") << int(engine) << 0 << false;
        }
    }
    void imagem()
    {
        QFETCH(int, engine);
        QFETCH(int, produto);
        QFETCH(bool, imagem);
        m_planta = planta(db::Engine(engine));
        if (!m_planta)
            QSKIP("no PostgreSQL test server");
        // A connection of its own for each reader: a connection listens for the plant's notices once.
        const QString alias = QStringLiteral("painel-imagem-%1").arg(QTest::currentDataTag());
        db::Aliases::adopt(alias, db::openPlantReadOnly(m_planta->config, alias));
        const auto fechar = qScopeGuard([&alias] {
            db::Aliases::release(alias);
            db::closePlant(alias);
        });
        LeitorPlanta::Ajustes ajustes;
        ajustes.consultaMs = 50;
        LeitorPlanta leitor(alias, ajustes);
        ImagemRecomposta imagens(m_planta->config);
        ServidorPainel servidor(leitor, imagens, AcessoPainel());
        leitor.iniciar();
        const quint16 porta = servidor.escutar(QHostAddress::LocalHost, 0);
        QVERIFY(porta != 0);

        const QVariant usoAntes = escalar(QStringLiteral("SELECT data_utilizacao FROM korva_ven.layout_exp"
                                                         " WHERE id_layout_exp = 1"));
        const QVariant sequenciaAntes = sequencia();
        const QString numero = QStringLiteral("R%1-%2").arg(produto).arg(engine);
        gravarCaixa(numero, produto);
        QTRY_VERIFY_WITH_TIMEOUT(
            leitor.producao().estado(1) && leitor.producao().estado(1)->ultimas.first().numeroCaixa == numero, 10000);

        QNetworkAccessManager rede;
        const auto pedir = [&](int *situacao) {
            std::unique_ptr<QNetworkReply> resposta(
                rede.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/etiqueta/1").arg(porta)))));
            QSignalSpy fim(resposta.get(), &QNetworkReply::finished);
            fim.wait(5000);
            *situacao = resposta->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            return resposta->readAll();
        };
        // The first request may come before the picture is made: the page then shows the box's data (404).
        int situacao = 0;
        QByteArray png;
        QTRY_VERIFY_WITH_TIMEOUT((png = pedir(&situacao), situacao == 200) || !imagem, 10000);
        if (!imagem) {
            // A box without a picture stays without one, asked again.
            QTest::qWait(500);
            pedir(&situacao);
            QCOMPARE(situacao, 404);
        } else {
            QBuffer buffer(&png);
            QImageReader leitor(&buffer, "png");
            const QImage figura = leitor.read();
            QVERIFY2(!figura.isNull(), qPrintable(leitor.errorString()));
            // The layout's label size at 203 dpi, in dots.
            const QString zpl = escalar(QStringLiteral("SELECT layout_etiqueta FROM korva_ven.layout_exp"
                                                       " WHERE id_layout_exp = 1"))
                                    .toString();
            const QRegularExpressionMatch pw = QRegularExpression(QStringLiteral("\\^PW(\\d+)")).match(zpl);
            const QRegularExpressionMatch ll = QRegularExpression(QStringLiteral("\\^LL(\\d+)")).match(zpl);
            QVERIFY(pw.hasMatch() && ll.hasMatch());
            QCOMPARE(figura.size(), QSize(pw.captured(1).toInt(), ll.captured(1).toInt()));
            QCOMPARE(figura.dotsPerMeterX(), 8000);
            int escuros = 0;
            for (int y = 0; y < figura.height(); ++y)
                for (int x = 0; x < figura.width(); ++x)
                    escuros += qGray(figura.pixel(x, y)) < 128;
            // Text and a barcode: far from blank, far from black.
            QVERIFY2(
                escuros > 5000 && escuros < figura.width() * figura.height() / 2, qPrintable(QString::number(escuros)));
        }
        // Nothing was written: the layout's use date and the sequences are as they were.
        QCOMPARE(escalar(QStringLiteral("SELECT data_utilizacao FROM korva_ven.layout_exp WHERE id_layout_exp = 1")),
            usoAntes);
        QCOMPARE(sequencia(), sequenciaAntes);
    }
};

QTEST_MAIN(TestImagemRecomposta)
#include "tst_imagemrecomposta.moc"
