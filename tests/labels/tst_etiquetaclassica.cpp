// Classic layouts through the label job on both engines: the bytes a printer gets (golden files, the same for
// SQLite and PostgreSQL) for every cell of the column builder over two rows, through a port and through a print
// queue; a "U" field sent as one direct text even when the job spools; the print file's names; and each failure
// with its message and the reason the box's registration is cancelled with.

#include "ArquivoImpressao.h"
#include "DispositivosDeTeste.h"
#include "EtiquetasTeste.h"
#include "FilaCups.h"
#include "PoolEtiquetas.h"
#include "Query.h"
#include "TGeraEtiquetaTesteira.h"
#include "TestPlant.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QStandardPaths>
#include <QTest>

using namespace korva;
using namespace korva::labels;

namespace {

using test::CampoClassico;
using test::RegistroClassico;

// The data rows: a table of the test with a number, a date and a text column, declared as the plant declares them.
const char *const tabelaDados = "CREATE TABLE korva.etiqueta_teste (chave integer NOT NULL, numero numeric(22,6),"
                                " data timestamp, caracter varchar(4000))";
const char *const sqlDados = "SELECT c.caracter AS PRODUTO, c.numero AS PESO, c.data AS PRODUCAO,"
                             " c.numero * 1000 AS GRAMAS FROM korva.etiqueta_teste c"
                             " WHERE c.chave = :ID_LOTE_ENTRADA ORDER BY c.numero";

// Every kind of field under the four FIXO x ELIMINA_ESPACO_VAZIO settings.
QList<RegistroClassico> registrosTodasCelulas()
{
    return {
        { 0, { { "C", "^XA" } } },
        // Fixed, filled to width: a number trimmed first, a NULL date padding to nothing, a last field's blanks.
        { 1,
            { { "C", "^FD", {}, 3 }, { "V", "PRODUTO", {}, 12 }, { "V", "PESO", "9G990D000", 10 },
                { "V", "PRODUCAO", "DD/MM/YY", 9 }, { "C", "^FS", {}, 6 } } },
        // Fixed, blanks removed: no width needed.
        { 1,
            { { "C", " ^FO10 ", {}, {}, 1 }, { "V", "PRODUTO", {}, {}, 1 }, { "V", "PESO", "9G990D00", {}, 1 },
                { "V", "PRODUCAO", "DD/MM/YYYY HH24:MI", {}, 1 } } },
        // Free, as rendered: the number's leading blanks stay inside the line.
        { 0,
            { { "C", "^FO20 " }, { "V", "PRODUTO" }, { "V", "PESO", "9G999G990D000" }, { "C", "|" },
                { "V", "PRODUCAO", "\"Produzido em\" DD/MM/YYYY" }, { "C", " " } } },
        // Free, blanks removed.
        { 0,
            { { "C", " ç é € ", {}, {}, 1 }, { "V", "PRODUTO", {}, {}, 1 }, { "V", "GRAMAS", "FM999G999G999", {}, 1 },
                { "V", "PRODUCAO", "FMDD \"de\" Month", {}, 1 } } },
        { 0, { { "C", "^XZ" } } },
    };
}

QByteArray lerArquivo(const QString &caminho)
{
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// Compares bytes with a golden file; KORVA_ATUALIZAR_GOLDEN=1 writes the file instead.
bool confereGolden(const QByteArray &obtido, const QString &nome, QString &diferenca)
{
    const QString caminho = QDir(QStringLiteral(KORVA_GOLDEN_DIR)).filePath(nome);
    if (qEnvironmentVariableIntValue("KORVA_ATUALIZAR_GOLDEN") == 1) {
        QFile arquivo(caminho);
        return arquivo.open(QIODevice::WriteOnly) && arquivo.write(obtido) == obtido.size();
    }
    const QByteArray esperado = lerArquivo(caminho);
    if (obtido == esperado)
        return true;
    diferenca = QStringLiteral("%1 differs\n got: %2\nwant: %3")
                    .arg(nome, QString::fromLatin1(obtido.toHex(' ')), QString::fromLatin1(esperado.toHex(' ')));
    return false;
}

// What the operator saw and how the box's registration was undone, in the order they happened.
struct Eventos : EtapasOpcionais
{
    QMutex mutex;
    QStringList lista;
    void anotar(const QString &evento)
    {
        QMutexLocker trava(&mutex);
        lista.append(evento);
    }
    void CancelarImpressao(TGeraEtiquetaTesteira &, const QString &motivo) override
    {
        anotar(QStringLiteral("cancela ") + motivo);
    }
    QStringList tomar()
    {
        QMutexLocker trava(&mutex);
        return std::exchange(lista, {});
    }
};

} // namespace

Q_DECLARE_METATYPE(QList<test::RegistroClassico>)

class TestEtiquetaClassica : public QObject
{
    Q_OBJECT

    QTemporaryDir pasta;
    std::unique_ptr<test::ServidorCups> cups;
    std::unique_ptr<test::TestPlant> plant;
    std::unique_ptr<PoolEtiquetas> pool;
    std::shared_ptr<Eventos> eventos;
    std::shared_ptr<EtapasOpcionais> etapasAnteriores;
    ExibidorMensagem exibidorAnterior;
    QString porta;

    QString pastaImpressao() const { return ArquivoImpressao::pastaImpressao(); }

    TEtiqueta etiqueta(double layout, double chave = 1)
    {
        TEtiqueta etq;
        etq.imprimeTesteira = true;
        etq.qtdEtiquetas = 1;
        etq.numeroCaixa = QStringLiteral("77");
        etq.idLayoutImpressao = layout;
        etq.idLoteEntrada = chave;
        etq.portaImpressora = porta;
        return etq;
    }

    ConclusaoEtiqueta::Resultado executar(const TEtiqueta &etq)
    {
        const auto conclusao = TGeraEtiquetaTesteira::CriarEtq(etq, false, *pool);
        if (!conclusao->aguardar(30000))
            qFatal("label job did not finish");
        return conclusao->resultado();
    }

    void inserirDados(int chave, const QString &texto, const QVariant &numero, const QVariant &data)
    {
        test::executar(plant->db,
            QStringLiteral("INSERT INTO korva.etiqueta_teste (chave, numero, data, caracter) VALUES (:k, :n, :d, :c)"),
            { { "k", chave }, { "n", numero }, { "d", data }, { "c", texto } });
    }

private slots:
    void initTestCase()
    {
        test::isolarPastasDoUsuario(pasta.filePath(QStringLiteral("usuario")));
        if (test::ServidorCups::disponivel()) {
            cups = std::make_unique<test::ServidorCups>();
            QVERIFY2(cups->iniciar(), qPrintable(cups->erro));
        }
    }
    void initTestCase_data() { test::addEngineRows(); }

    void init()
    {
        QFETCH_GLOBAL(int, engine);
        plant = test::createPlant(db::Engine(engine));
        QVERIFY(plant);
        plant->bindDataBase();
        test::executar(plant->db, QString::fromLatin1(tabelaDados));
        inserirDados(1, QStringLiteral("Coxão mole ç é €"), 12.5, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)));
        inserirDados(1, QStringLiteral("Filé"), 1234.5678, QVariant(QMetaType(QMetaType::QDateTime)));
        test::inserirLayoutClassico(
            plant->db, 20, QStringLiteral("Caixa clássica"), QString::fromLatin1(sqlDados), registrosTodasCelulas());

        QDir(pastaImpressao()).removeRecursively();
        porta = pasta.filePath(QStringLiteral("porta-%1.prn").arg(QString::fromLatin1(QTest::currentDataTag())));
        QFile::remove(porta);
        eventos = std::make_shared<Eventos>();
        etapasAnteriores = instalarEtapasOpcionais(eventos);
        exibidorAnterior = instalarExibidorMensagem([e = eventos](const MensagemEtiqueta &mensagem) {
            e->anotar(QStringLiteral("mensagem %1: ").arg(mensagem.tamanhoFonte) + mensagem.texto);
        });
        pool = std::make_unique<PoolEtiquetas>(1);
    }

    void cleanup()
    {
        pool.reset();
        instalarExibidorMensagem(exibidorAnterior);
        instalarEtapasOpcionais(etapasAnteriores);
        plant.reset();
    }

    // The print file's lines in Windows-1252 with CR LF, or joined for a port: the same bytes on both engines.
    void everyCellOverTwoRows_data()
    {
        QTest::addColumn<bool>("spool");
        QTest::addColumn<QString>("golden");
        QTest::newRow("port") << false << "classica_porta.prn";
        QTest::newRow("queue") << true << "classica_fila.prn";
    }
    void everyCellOverTwoRows()
    {
        QFETCH(bool, spool);
        QFETCH(QString, golden);
        if (spool && !cups)
            QSKIP("cupsd is not installed (scripts/install-deps.sh installs it)");
        if (cups)
            DefinirImpressoraAtual(QStringLiteral("Padrao"));
        const QByteArray antes = cups ? cups->saida(QStringLiteral("Padrao")) : QByteArray();
        TEtiqueta etq = etiqueta(20);
        etq.usaSpoolImpressora = spool;
        const auto resultado = executar(etq);
        QCOMPARE(eventos->tomar(), QStringList());
        QVERIFY(resultado.etiquetaImpressa);

        QByteArray impresso;
        if (spool)
            QTRY_VERIFY_WITH_TIMEOUT(
                (impresso = cups->saida(QStringLiteral("Padrao")).mid(antes.size())).endsWith("^XZ\r\n"), 10000);
        else
            impresso = lerArquivo(porta);
        // The printer's code page: "ç", "é" and "€" are one byte each.
        QVERIFY2(impresso.contains("\xe7 \xe9 \x80"), impresso.constData());
        QString diferenca;
        QVERIFY2(confereGolden(impresso, golden, diferenca), qPrintable(diferenca));
        // The print file went with the label.
        QCOMPARE(QDir(pastaImpressao()).entryList(QDir::Files), QStringList());
    }

    // A "U" field sends the whole label as one UTF-8 text to the port, also for a job that spools.
    void unicodeFieldIsOneDirectText()
    {
        inserirDados(
            2, QStringLiteral("460069006C00E9002000AC2020002A73"), 2.5, QVariant(QMetaType(QMetaType::QDateTime)));
        test::inserirLayoutClassico(plant->db, 21, QStringLiteral("Unicode"),
            QStringLiteral("SELECT c.caracter AS NOME_HEX, c.numero AS PESO FROM korva.etiqueta_teste c"
                           " WHERE c.chave = :ID_LOTE_ENTRADA"),
            { { 0, { { "C", "^XA^CI28^FO10,10^FD" }, { "U", "NOME_HEX", {}, {}, 1 }, { "C", "^FS" } } },
                { 1, { { "C", "^FO10,50^FD", {}, 11 }, { "V", "PESO", "990D00", 8 }, { "C", "^FS", {}, 3 } } },
                { 0, { { "C", "^XZ" } } } });
        const QByteArray fila = cups ? cups->saida(QStringLiteral("Padrao")) : QByteArray();
        TEtiqueta etq = etiqueta(21, 2);
        etq.usaSpoolImpressora = true;
        QVERIFY(executar(etq).etiquetaImpressa);
        QCOMPARE(eventos->tomar(), QStringList());
        QString diferenca;
        QVERIFY2(
            confereGolden(lerArquivo(porta), QStringLiteral("classica_unicode.prn"), diferenca), qPrintable(diferenca));
        QCOMPARE(QString::fromUtf8(lerArquivo(porta)),
            QStringLiteral("^XA^CI28^FO10,10^FDFilé € 猪^FS^FO10,50^FD2,50    ^FS^XZ\r\n"));
        if (cups)
            QCOMPARE(cups->saida(QStringLiteral("Padrao")), fila);
    }

    // Each user prints through a folder of their own: a "KORVA" in the shared temporary folder that another account
    // made (here a link, which no user may print through) does not stop the station's labels.
    void printFolderIsTheUsersOwn()
    {
        QVERIFY(pastaImpressao().startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + '/'));
        const QString compartilhada = QDir(QDir::tempPath()).filePath(QStringLiteral("KORVA"));
        QVERIFY(QFile::link(pasta.path(), compartilhada));
        const bool impressa = executar(etiqueta(20)).etiquetaImpressa;
        QFile::remove(compartilhada);
        QCOMPARE(eventos->tomar(), QStringList());
        QVERIFY(impressa);
        QVERIFY(lerArquivo(porta).startsWith("^XA^FD"));
    }

    // A box printed again while its file is still there gets a timestamped file; when the name and eleven
    // timestamped names are all taken, the label fails as a broken layout does. Other files are never touched.
    void printFileNames()
    {
        QDir().mkpath(pastaImpressao());
        QFile::setPermissions(pastaImpressao(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString base = QDir(pastaImpressao()).filePath(QStringLiteral("etiqueta_77"));
        QFile ocupado(base);
        QVERIFY(ocupado.open(QIODevice::WriteOnly));
        ocupado.write("de outro trabalho");
        ocupado.close();
        QVERIFY(executar(etiqueta(20)).etiquetaImpressa);
        QVERIFY(lerArquivo(porta).startsWith("^XA^FD"));
        QCOMPARE(QDir(pastaImpressao()).entryList(QDir::Files), QStringList { "etiqueta_77" });
        QCOMPARE(lerArquivo(base), QByteArray("de outro trabalho"));

        // Every timestamped name of the next minute taken as well.
        const QDateTime agora = QDateTime::currentDateTime();
        for (int s = -1; s < 60; ++s) {
            QFile horario(base + agora.addSecs(s).toString(QStringLiteral("ddMMyy_HH_mm_ss")));
            QVERIFY(horario.open(QIODevice::WriteOnly));
        }
        QFile::remove(porta);
        QVERIFY(!executar(etiqueta(20)).etiquetaImpressa);
        const QStringList relatado = eventos->tomar();
        QCOMPARE(relatado.size(), 2);
        QVERIFY2(relatado[0].startsWith(QStringLiteral("mensagem 9: Erro ao Imprimir Etiqueta. Verifique Lay-Out de "
                                                       "Impressão !\r20 - Caixa clássica!\r\rNão foi possível criar o "
                                                       "arquivo de impressão da caixa 77")),
            qPrintable(relatado[0]));
        QCOMPARE(relatado[1], QStringLiteral("cancela 03-") + relatado[0].mid(QStringLiteral("mensagem 9: ").size()));
        QVERIFY(!QFile::exists(porta));
        QCOMPARE(QDir(pastaImpressao()).entryList(QDir::Files).size(), 62);
        QCOMPARE(lerArquivo(base), QByteArray("de outro trabalho"));
    }

    // Each failure: what the operator is told, the registration's cancellation and its reason, in order, and
    // nothing at the printer.
    void failures_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QList<RegistroClassico>>("registros");
        QTest::addColumn<int>("ativo");
        QTest::addColumn<QString>("portaImpressora");
        QTest::addColumn<int>("chave");
        QTest::addColumn<QStringList>("esperados");

        const QList<RegistroClassico> simples { { 0, { { "C", "^XA" }, { "V", "PESO", "990D00" }, { "C", "^XZ" } } } };
        const QString erro = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r30 - "
                                            "Layout com falha!\r\r");
        // Failures whose text comes from the server or the format model.
        const QStringList servidor { QStringLiteral("*") };
        const auto erroLayout = [&](const QString &motivo) {
            return QStringList { QStringLiteral("mensagem 9: ") + erro + motivo,
                QStringLiteral("cancela 03-") + erro + motivo };
        };

        const QString dados = QString::fromLatin1(sqlDados);
        const QList<RegistroClassico> semColuna { { 0, { { "C", "^XA" }, { "V", "PESO_LIQUIDO", "990D00" } } } };
        QTest::newRow("missing column") << dados << semColuna << 1 << "" << 1
                                        << erroLayout(QStringLiteral("Campo PESO_LIQUIDO não encontrado."));

        const QString semLinhas
            = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (30) ! Parametros: "
                             "ID_LOTE_ENTRADA = 99\rNUMERO_CAIXA = 77\rTotal parametros: 2");
        QTest::newRow("no row") << "SELECT c.numero AS PESO FROM korva.etiqueta_teste c"
                                   " WHERE c.chave = :ID_LOTE_ENTRADA AND c.caracter <> :NUMERO_CAIXA"
                                << simples << 1 << "" << 99
                                << QStringList { QStringLiteral("cancela 02-") + semLinhas,
                                       QStringLiteral("mensagem 20: ") + semLinhas };

        // A name the job does not offer classic layouts is refused rather than selecting with NULL.
        const QString naoPrevisto = QStringLiteral(
            "Parâmetro (DATA) informado no SQL do Layout de Etiqueta (30) não previsto na Rotina de Impressão");
        QTest::newRow("parameter not offered")
            << "SELECT c.numero AS PESO FROM korva.etiqueta_teste c WHERE c.data >= :DATA" << simples << 1 << "" << 1
            << erroLayout(naoPrevisto);

        const QString inativo
            = QStringLiteral("mensagem 20: O Layout Informado(30) encontra-se inativo! Por favor, verifique!");
        QTest::newRow("inactive") << dados << simples << 0 << "" << 1
                                  << QStringList { inativo } + erroLayout(QStringLiteral("Operação cancelada."));

        // The data statement is one statement and reads only.
        QTest::newRow("two statements")
            << dados + QStringLiteral("; DELETE FROM korva.etiqueta_teste") << simples << 1 << "" << 1
            << erroLayout(QStringLiteral(
                   "O Comando SQL do Layout Etiqueta (30) contém mais de um comando. Por favor verifique."));
        QTest::newRow("writes") << "SELECT nextval('korva_pcp.sq_lote_entrada') AS PESO FROM dual" << simples << 1 << ""
                                << 1 << servidor;
        QTest::newRow("database error") << "SELECT c.numero AS PESO FROM korva.tabela_inexistente c" << simples << 1
                                        << "" << 1 << servidor;
        const QList<RegistroClassico> modeloRecusado { { 0, { { "V", "PRODUCAO", "DD/FF" } } } };
        QTest::newRow("value the model refuses") << dados << modeloRecusado << 1 << "" << 1 << servidor;

        const QStringList portaFalhou { QStringLiteral(
                                            "mensagem 20: Problemas ao abrir a porta /dev/korva-impressora-ausente "
                                            "da impressora !"),
            QStringLiteral("cancela 04-Falha na impressão") };
        QTest::newRow("port fails") << dados << simples << 1 << "/dev/korva-impressora-ausente" << 1 << portaFalhou;
    }
    void failures()
    {
        QFETCH(QString, sql);
        QFETCH(QList<RegistroClassico>, registros);
        QFETCH(int, ativo);
        QFETCH(QString, portaImpressora);
        QFETCH(int, chave);
        QFETCH(QStringList, esperados);
        test::inserirLayoutClassico(plant->db, 30, QStringLiteral("Layout com falha"), sql, registros, ativo);
        TEtiqueta etq = etiqueta(30, chave);
        if (!portaImpressora.isEmpty())
            etq.portaImpressora = portaImpressora;
        const auto resultado = executar(etq);
        QVERIFY(!resultado.etiquetaImpressa);
        QVERIFY(resultado.falha.isEmpty());
        const QStringList relatados = eventos->tomar();
        if (esperados == QStringList { QStringLiteral("*") }) {
            // The server's own text follows the layout's heading; the same reason cancels the registration.
            QCOMPARE(relatados.size(), 2);
            QVERIFY2(relatados[0].startsWith(QStringLiteral("mensagem 9: Erro ao Imprimir Etiqueta. Verifique Lay-Out "
                                                            "de Impressão !\r30 - Layout com falha!\r\r")),
                qPrintable(relatados[0]));
            QCOMPARE(relatados[1], QStringLiteral("cancela 03-") + relatados[0].mid(12));
        } else {
            QCOMPARE(relatados, esperados);
        }
        QVERIFY(!QFile::exists(porta));
        QCOMPARE(QDir(pastaImpressao()).entryList(QDir::Files), QStringList());
    }

    // A direct text the printer does not take leaves the label unprinted, silently and with the box registered;
    // a layout whose fields give no column prints empty lines, which reach a port as nothing.
    void quietOutcomes()
    {
        test::executar(plant->db,
            QStringLiteral("UPDATE korva_ven.layout_exp_campo SET tipo = 'U'"
                           " WHERE conteudo = 'PRODUTO'"));
        TEtiqueta etq = etiqueta(20);
        etq.portaImpressora = QStringLiteral("/dev/korva-impressora-ausente");
        QVERIFY(!executar(etq).etiquetaImpressa);
        QCOMPARE(eventos->tomar(), QStringList());

        test::inserirLayoutClassico(plant->db, 31, QStringLiteral("Sem campos"), QString::fromLatin1(sqlDados), {});
        QVERIFY(executar(etiqueta(31)).etiquetaImpressa);
        QCOMPARE(eventos->tomar(), QStringList());
        QVERIFY(!QFile::exists(porta));
    }

    void layoutUseDateRecorded()
    {
        QVERIFY(executar(etiqueta(20)).etiquetaImpressa);
        db::Query uso(plant->db);
        uso << "SELECT data_utilizacao FROM korva_ven.layout_exp WHERE id_layout_exp = 20";
        uso.exec();
        QVERIFY(uso.next());
        QVERIFY(db::Query::toDateTime(uso.value(0)).isValid());
    }
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    TestEtiquetaClassica teste;
    return QTest::qExec(&teste, argc, argv);
}

#include "tst_etiquetaclassica.moc"
