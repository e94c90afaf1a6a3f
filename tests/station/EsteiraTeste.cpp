#include "EsteiraTeste.h"

#include "ConsultasEstacao.h"
#include "DadosCaixa.h"
#include "Error.h"

#include <QTcpServer>
#include <QTest>

namespace korva::test {

using namespace korva::station;

namespace {

void linhaEsteira(qint64 id, const QString &descricao, const QString &fornecedor, const QVariant &host, int porta)
{
    executar(QStringLiteral("INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,"
                            " utiliza_esteira_automatizada, fornecedor_esteira_automat, imprime_etiqueta_erro,"
                            " timeout_pesagem, host_automatizacao, port_automatizacao)"
                            " VALUES (:id, 1, :descricao, 1, 1, :fornecedor, 0, 5000, :host, :porta)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("descricao"), descricao },
            { QStringLiteral("fornecedor"), fornecedor }, { QStringLiteral("host"), host },
            { QStringLiteral("porta"), porta } });
    executar(QStringLiteral("INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao)"
                            " SELECT usuario, :linha FROM korva_pcp.usuario_linha_producao"
                            " WHERE id_linha_producao = :serial"),
        { { QStringLiteral("linha"), id }, { QStringLiteral("serial"), Linhas::Serial } });
}

void preEtiqueta(qint64 id, const QString &alfa, qint64 linha)
{
    executar(QStringLiteral("INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao,"
                            " sequencial_produto) VALUES (:id, :alfa, :linha, 1)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("alfa"), alfa }, { QStringLiteral("linha"), linha } });
}

} // namespace

void prepararEsteiras(quint16 portaAplipack, quint16 portaTorfresma, quint16 portaWR)
{
    prepararEstacao();
    linhaEsteira(LinhasEsteira::Aplipack, QStringLiteral("Linha Aplipack"), QStringLiteral("Aplipack"),
        QStringLiteral("127.0.0.1"), portaAplipack);
    linhaEsteira(LinhasEsteira::WR, QStringLiteral("Linha WR"), QStringLiteral("WR Automação"), QVariant(), portaWR);
    definirPorta(Linhas::Torfresma, portaTorfresma);
    preEtiqueta(57, AlfaBoa, LinhasEsteira::Aplipack);
    preEtiqueta(58, AlfaLinhaInativa, Linhas::Inativa);
}

void definirPorta(qint64 linha, int porta)
{
    executar(QStringLiteral("UPDATE korva_pcp.linha_producao SET port_automatizacao = :porta"
                            " WHERE id_linha_producao = :linha"),
        { { QStringLiteral("porta"), porta }, { QStringLiteral("linha"), linha } });
}

quint16 portaLivre()
{
    QTcpServer servidor;
    servidor.listen(QHostAddress::LocalHost, 0);
    return servidor.serverPort();
}

bool PlantaEsteiras::usar(int engine, quint16 portaAplipack, quint16 portaTorfresma, quint16 portaWR)
{
    if (m_plant && !m_demo && int(m_plant->engine()) == engine)
        return true;
    m_plant.reset();
    m_plant = createPlant(db::Engine(engine));
    m_demo = false;
    if (!m_plant)
        return false;
    m_plant->bindDataBase();
    prepararEsteiras(portaAplipack, portaTorfresma, portaWR);
    return true;
}

bool PlantaEsteiras::demo(int engine)
{
    m_plant.reset();
    m_plant = createPlant(db::Engine(engine), true);
    m_demo = true;
    if (!m_plant)
        return false;
    m_plant->bindDataBase();
    return true;
}

bool ProcessadorEsteira::VerificarEGravar(const ExecucaoEstacao &, DadosCaixa &caixa, SaidaCiclo &)
{
    if (m_estado->antes)
        m_estado->antes();
    QString excecao;
    {
        QMutexLocker trava(&m_estado->mutex);
        m_estado->caixas.append({ caixa.leitura.FRetorno, caixa.vERRO.texto });
        excecao = m_estado->excecao;
    }
    if (!caixa.vERRO.vazio())
        return false;
    if (!excecao.isEmpty())
        throw Error(excecao);
    return true;
}

ExecucaoEsteira::ExecucaoEsteira(std::shared_ptr<ContextoEstacao> c)
    : contexto(std::move(c))
{ }

ExecucaoEsteira::~ExecucaoEsteira()
{
    if (thread && !parar())
        qWarning("reading thread did not end");
}

bool ExecucaoEsteira::escolherLinha(const QString &descricao)
{
    for (const QSqlRecord &linha : Consultas::linhasDoUsuario()) {
        if (linha.value(QStringLiteral("descricao")).toString() == descricao) {
            contexto->linhaAtual.definir(linha);
            return true;
        }
    }
    return false;
}

void ExecucaoEsteira::criar()
{
    const auto processador = [estado = estado, proprio = passoDaEstacao]() -> std::unique_ptr<ProcessadorCaixa> {
        if (proprio)
            return criarProcessadorCaixa();
        return std::make_unique<ProcessadorEsteira>(estado);
    };
    thread = new TThreadLeitura(contexto, criarLeitorFornecedor, processador);
    QObject::connect(thread, &TThreadLeitura::statusAlterado, thread, [this](const QString &s) { status << s; });
    QObject::connect(thread, &TThreadLeitura::monitoragem, thread, [this](const QString &mensagem) {
        QMutexLocker trava(&m_mutex);
        m_log << mensagem;
    });
    thread->LimparDadosCaixa();
    thread->start();
}

bool ExecucaoEsteira::iniciar(const QString &descricao)
{
    if (!escolherLinha(descricao))
        return false;
    criar();
    return QTest::qWaitFor([this] { return !status.isEmpty(); }, 20000);
}

bool ExecucaoEsteira::parar()
{
    if (!thread)
        return true;
    thread->DesconectarThread();
    thread->solicitarParada();
    return QTest::qWaitFor([this] { return thread.isNull(); }, 20000);
}

QList<CaixaProcessada> ExecucaoEsteira::caixas() const
{
    QMutexLocker trava(&estado->mutex);
    return estado->caixas;
}

bool ExecucaoEsteira::aguardarCaixas(qsizetype quantas) const
{
    return QTest::qWaitFor([&] { return caixas().size() >= quantas; }, 60000);
}

QStringList ExecucaoEsteira::log() const
{
    QMutexLocker trava(&m_mutex);
    return m_log;
}

QList<QVariantMap> linhasNovas()
{
    return linhasProducaoAutomatica().mid(4);
}

QString ultimaMensagem()
{
    const QList<QVariantMap> linhas = linhasNovas();
    return linhas.isEmpty() ? QString() : linhas.last().value(QStringLiteral("mensagem_erro")).toString();
}

QStringList respostas(Simulador &simulador)
{
    QStringList lidas;
    for (const QString &linha : simulador.saida()) {
        const QStringList partes = linha.split(QLatin1Char(' '));
        if (partes.size() >= 3 && partes.first() == QLatin1String("RESPOSTA"))
            lidas << partes.at(1) + QLatin1Char(' ')
                    + QString::fromLatin1(QByteArray::fromHex(partes.at(2).toLatin1()));
    }
    return lidas;
}

} // namespace korva::test
