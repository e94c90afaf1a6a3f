#include "EstacaoMedida.h"

#include "CaixaTeste.h"
#include "ConsultasEstacao.h"
#include "DadosCaixa.h"
#include "Error.h"
#include "EstacaoTeste.h"
#include "ProcessadorCaixa.h"
#include "Query.h"
#include "Transacao.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <deque>

namespace korva::bench {

using test::executar;

std::unique_ptr<test::TestPlant> plantaDeCarga(db::Engine engine)
{
    auto plant = test::plantaDeCaixas(engine);
    if (plant)
        for (int i = 0; i < 500; ++i)
            executar(QStringLiteral("SELECT nextval('korva_pcp.sq_lote_entrada') AS id FROM dual"));
    return plant;
}

void linhaDeCarga(qint64 linha, qint64 primeira, int quantas)
{
    const QVariantMap valores { { QStringLiteral("linha"), linha }, { QStringLiteral("ordem"), 100000 + linha },
        { QStringLiteral("item"), 200000 + linha },
        { QStringLiteral("descricao"), QStringLiteral("Carga %1").arg(linha) },
        { QStringLiteral("hoje"), QDate::currentDate().startOfDay() }, { QStringLiteral("primeira"), primeira },
        { QStringLiteral("ultima"), quantas - 1 } };
    const auto com = [&](std::initializer_list<const char *> nomes) {
        QVariantMap parte;
        for (const char *nome : nomes)
            parte.insert(QString::fromLatin1(nome), valores.value(QString::fromLatin1(nome)));
        return parte;
    };
    executar(QStringLiteral("INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,"
                            " utiliza_esteira_automatizada, imprime_etiqueta_erro, timeout_pesagem, tipo_processo,"
                            " codigo_fabrica, desativar_controle_pc_produz, pre_etiqueta_id_tabela_pcp)"
                            " VALUES (:linha, 1, :descricao, 1, 1, 0, 0, 'D', '7', 1, 0)"),
        com({ "linha", "descricao" }));
    executar(
        QStringLiteral("INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao)"
                       " SELECT usuario, :linha FROM korva_pcp.usuario_linha_producao WHERE id_linha_producao = 10"),
        com({ "linha" }));
    executar(QStringLiteral("INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao,"
                            " prioridade, operacao, origem, data_programacao, id_linha_producao, codigo_almoxarifado)"
                            " VALUES (:ordem, 1, :descricao, 'A', 1, 'P', 'P', :hoje, :linha, 10)"),
        com({ "ordem", "descricao", "hoje", "linha" }));
    executar(QStringLiteral("INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
                            " sequencial_produto, situacao, prioridade_producao, quantidade, tolerancia,"
                            " tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso,"
                            " limite_maximo_peso, id_parametro_lote, id_idioma, sexo)"
                            " VALUES (:item, :ordem, 1, 'A', 1, 1000000, 0, 'U', 1, 40, 0.5, 1.0, 1, 1, 'M')"),
        com({ "item", "ordem" }));
    executar(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 FROM dual UNION ALL SELECT i + 1 FROM n WHERE i < :ultima)"
                       " INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
                       " sequencial_produto, amostra) SELECT :primeira + i, CAST(:linha AS bigint), 1, 'N' FROM n"),
        com({ "ultima", "primeira", "linha" }));
}

QString leituraDeCarga(qint64 preEtiqueta)
{
    return QStringLiteral("000000123") + QStringLiteral("%1").arg(preEtiqueta, 10, 10, QLatin1Char('0'))
        + QStringLiteral("11012%1000g");
}

// Hands the cycle the reading it was given, once.
class EstacaoMedida::Leitor : public station::LeitorCaixa
{
public:
    QString LeituraEsteira(std::stop_token, const QString &, station::DadosCaixa &, station::SaidaCiclo &) override
    {
        if (m_leituras.empty())
            return {};
        QString texto = m_leituras.front();
        m_leituras.pop_front();
        return texto;
    }
    void dar(const QString &texto) { m_leituras.push_back(texto); }

private:
    std::deque<QString> m_leituras;
};

// What the cycle asks of a window that is not there: only the commit mark (the label job's opening line).
class EstacaoMedida::Saida : public station::SaidaCiclo
{
public:
    explicit Saida(std::shared_ptr<linha::RegistroCaixas> registro)
        : m_registro(std::move(registro))
    { }
    void aguardando() override { }
    void processando() override { }
    void recarregarGrade() override { }
    void log(const QString &mensagem) override
    {
        if (linha::inicioEtiqueta(mensagem))
            m_registro->gravada();
    }
    bool etiquetaErro(const station::DadosCaixa &, int, const QString &, double) override { return true; }

private:
    std::shared_ptr<linha::RegistroCaixas> m_registro;
};

EstacaoMedida::EstacaoMedida(
    qint64 linha, bool etiquetas, const QString &impressora, std::shared_ptr<linha::RegistroCaixas> registroCaixas)
    : registro(std::move(registroCaixas))
{
    for (const QSqlRecord &registroLinha : station::Consultas::linhasDoUsuario())
        if (registroLinha.value(QStringLiteral("id_linha_producao")).toLongLong() == linha)
            contexto->linhaAtual.definir(registroLinha);
    contexto->nomeEstacao.definir(QStringLiteral("ESTACAO-%1").arg(linha));
    if (!impressora.isEmpty())
        test::apontarImpressora(*contexto, impressora);
    execucao = station::montarExecucao(*contexto);
    m_saida = std::make_unique<Saida>(registro);
    auto leitor = std::make_unique<Leitor>();
    m_leitor = leitor.get();
    m_leitorMedido = std::make_unique<linha::LeitorMedido>(std::move(leitor), registro);
    m_processador = std::make_unique<linha::ProcessadorMedido>(
        etiquetas ? station::criarProcessadorCaixa() : station::criarProcessadorCaixaSemEtiqueta(), registro);
    m_ciclo = std::make_unique<station::CicloCaixa>(execucao, *contexto, *m_leitorMedido, *m_processador, *m_saida);
    m_ciclo->iniciar();
}

EstacaoMedida::~EstacaoMedida() = default;

QString EstacaoMedida::ler(const QString &texto)
{
    m_leitor->dar(texto);
    try {
        m_ciclo->executar(std::stop_source().get_token());
    } catch (const std::exception &erro) {
        m_ciclo->encerrarComErro(messageOf(erro));
        return messageOf(erro);
    }
    return {};
}

ImpressoraEmThread::ImpressoraEmThread(std::shared_ptr<linha::RegistroCaixas> registro)
    : m_ancora(new QObject)
{
    m_ancora->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_ancora, &QObject::deleteLater);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_ancora,
        [&] {
            m_impressora = new linha::ImpressoraMedida(registro, m_ancora);
            m_porta = m_impressora->porta();
        },
        Qt::BlockingQueuedConnection);
}

ImpressoraEmThread::~ImpressoraEmThread()
{
    m_thread.quit();
    m_thread.wait();
}

double idaAoBancoMs(int vezes)
{
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < vezes; ++i) {
        db::Query query;
        query << "SELECT :valor AS valor FROM dual";
        query.bind(QStringLiteral("valor"), i).exec();
        query.next();
    }
    return double(relogio.nsecsElapsed()) / 1e6 / vezes;
}

double commitMs(qint64 preEtiqueta, int vezes)
{
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < vezes; ++i) {
        db::Transacao transacao;
        db::Query query;
        query << "UPDATE korva_pcp.pre_etiqueta SET amostra = amostra WHERE id_pre_etiqueta = :id";
        query.bind(QStringLiteral("id"), preEtiqueta).exec();
        transacao.commit();
    }
    return double(relogio.nsecsElapsed()) / 1e6 / vezes;
}

double residenteMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &linha : status.readAll().split('\n'))
        if (linha.startsWith("VmRSS:"))
            return linha.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void imprimirLinha(const char *nome, const linha::Resumo &resumo)
{
    std::printf("    %-34s p50 %8.2f  p99 %8.2f  max %8.2f ms  (%lld boxes)\n", nome, resumo.p50, resumo.p99,
        resumo.maximo, static_cast<long long>(resumo.vezes));
}

} // namespace korva::bench
