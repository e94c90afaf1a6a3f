#include "EstacaoTeste.h"

#include "AvisoPeriferico.h"
#include "CommonRoutines.h"
#include "Error.h"
#include "ExceptionGuard.h"
#include "Query.h"

#include <QSqlRecord>

namespace korva::test {

ErrosInesperados::ErrosInesperados()
{
    setExceptionHandler([this](QObject *, const std::exception &erro) {
        QMutexLocker trava(&m_mutex);
        m_mensagens << QStringLiteral("error: ") + messageOf(erro);
    });
    peripherals::instalarAvisador([this](const peripherals::AvisoPeriferico &aviso) {
        QMutexLocker trava(&m_mutex);
        m_mensagens << QStringLiteral("warning: ") + aviso.texto;
    });
}

ErrosInesperados::~ErrosInesperados()
{
    setExceptionHandler({});
    peripherals::instalarAvisador({});
}

QStringList ErrosInesperados::tomar()
{
    QMutexLocker trava(&m_mutex);
    return std::exchange(m_mensagens, {});
}

void executar(const QString &sql, const QVariantMap &valores)
{
    db::Query query;
    query << sql;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        query.bind(it.key(), it.value());
    query.exec();
}

namespace {

void linha(qint64 id, int empresa, const QString &descricao, int ativa, int automatizada, const QVariant &fornecedor,
    int etiquetaErro)
{
    executar(QStringLiteral("INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,"
                            " utiliza_esteira_automatizada, fornecedor_esteira_automat, imprime_etiqueta_erro,"
                            " timeout_pesagem) VALUES (:id, :empresa, :descricao, :ativa, :automatizada, :fornecedor,"
                            " :etiqueta, 5000)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("empresa"), empresa },
            { QStringLiteral("descricao"), descricao }, { QStringLiteral("ativa"), ativa },
            { QStringLiteral("automatizada"), automatizada }, { QStringLiteral("fornecedor"), fornecedor },
            { QStringLiteral("etiqueta"), etiquetaErro } });
}

void producao(qint64 id, qint64 linha, const QVariant &preEtiqueta, const QVariant &lote, const QString &mensagem)
{
    executar(QStringLiteral("INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao,"
                            " id_pre_etiqueta, id_lote_entrada, data_criacao, mensagem_erro, origem_automatica)"
                            " VALUES (:id, :linha, :pre, :lote, :agora, :mensagem, 1)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("linha"), linha }, { QStringLiteral("pre"), preEtiqueta },
            { QStringLiteral("lote"), lote }, { QStringLiteral("agora"), QDateTime::currentDateTime() },
            { QStringLiteral("mensagem"), mensagem } });
}

} // namespace

void prepararEstacao()
{
    const QString usuario = db::UsuarioAtual();
    executar(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, sif) VALUES (1, 'Frigorífico"
                            " Teste', 1234)"));
    executar(QStringLiteral("INSERT INTO korva_fis.empresa (codigo_empresa, razao_social) VALUES (2, 'Outra')"));
    executar(QStringLiteral("INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES (:usuario, 1)"),
        { { QStringLiteral("usuario"), usuario } });
    const QVariant nenhum(QMetaType(QMetaType::QString));
    linha(Linhas::Serial, 1, QStringLiteral("Linha Serial"), 1, 1, nenhum, 1);
    linha(Linhas::Torfresma, 1, QStringLiteral("Linha Torfresma"), 1, 1, QStringLiteral("Torfresma"), 0);
    linha(Linhas::Asuan, 1, QStringLiteral("Linha Asuan"), 1, 1, QStringLiteral("Asuan"), 0);
    linha(Linhas::Inativa, 1, QStringLiteral("Linha Inativa"), 0, 1, nenhum, 0);
    linha(Linhas::SemEsteira, 1, QStringLiteral("Linha Sem Esteira"), 1, 0, nenhum, 0);
    linha(Linhas::OutraEmpresa, 2, QStringLiteral("Linha Outra Empresa"), 1, 1, nenhum, 0);
    linha(Linhas::SemUsuario, 1, QStringLiteral("Linha Sem Usuário"), 1, 1, nenhum, 0);
    for (qint64 id :
        { Linhas::Serial, Linhas::Torfresma, Linhas::Asuan, Linhas::Inativa, Linhas::SemEsteira, Linhas::OutraEmpresa })
        executar(QStringLiteral("INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao)"
                                " VALUES (:usuario, :linha)"),
            { { QStringLiteral("usuario"), usuario }, { QStringLiteral("linha"), id } });

    executar(QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao,"
                            " tara_producao) VALUES (1, '123', 'Picanha resfriada', 0)"));
    executar(QStringLiteral("INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
                            " sequencial_produto, peso_liquido, pecas) VALUES (47, 10, 1, 0.95, 12)"));
    executar(QStringLiteral("INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto,"
                            " id_linha_producao, peso, tara_total, quantidade, id_tabela_pcp)"
                            " VALUES (500, '000000001', 1, 10, 0.95, 0.5, 12, 77)"));
    const QVariant semLote(QMetaType(QMetaType::LongLong));
    producao(1, Linhas::Serial, 47, 500, QStringLiteral("Gerado Lote Entrada"));
    producao(2, Linhas::Serial, 47, semLote,
        QStringLiteral("ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)"));
    producao(3, Linhas::Serial, 0, semLote, QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança"));
    producao(4, Linhas::Torfresma, semLote, semLote, QStringLiteral("ERROR_9999: Erro geral-sem conexão"));
    // The sequence goes on after the fixture's ids.
    for (int i = 0; i < 4; ++i)
        executar(QStringLiteral("SELECT nextval('korva_pcp.sq_producao_automatica') AS id FROM dual"));
}

QList<QVariantMap> linhasProducaoAutomatica()
{
    db::Query query;
    query << "SELECT id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, id_tabela_pcp,"
          << "       data_producao, data_criacao, usuario_criacao, string_plc, mensagem_erro"
          << "  FROM korva_pcp.producao_automatica ORDER BY id_producao_automatica";
    query.exec();
    QList<QVariantMap> linhas;
    while (query.next()) {
        QVariantMap linha;
        const QSqlRecord registro = query.record();
        for (int i = 0; i < registro.count(); ++i)
            linha.insert(registro.fieldName(i).toLower(), registro.value(i));
        linhas.append(linha);
    }
    return linhas;
}

void Roteiro::adicionar(const Passo &passo)
{
    {
        std::lock_guard trava(m_mutex);
        m_passos.push_back(passo);
        m_aguardando = false;
    }
    m_condicao.notify_all();
}

std::optional<Passo> Roteiro::proximo(std::stop_token parada)
{
    std::unique_lock trava(m_mutex);
    m_aguardando = m_passos.empty();
    const bool temPasso = m_condicao.wait(trava, parada, [this] { return !m_passos.empty(); });
    m_aguardando = false;
    if (!temPasso)
        return std::nullopt;
    Passo passo = m_passos.front();
    m_passos.pop_front();
    return passo;
}

void Roteiro::registrarResposta(const QString &resposta)
{
    QMutexLocker trava(&m_mutexRespostas);
    m_respostas.append(resposta);
}

QStringList Roteiro::respostas() const
{
    QMutexLocker trava(&m_mutexRespostas);
    return m_respostas;
}

QString LeitorRoteiro::LeituraEsteira(
    std::stop_token parada, const QString &, station::DadosCaixa &caixa, station::SaidaCiclo &)
{
    const std::optional<Passo> passo = m_roteiro->proximo(parada);
    if (!passo)
        return {};
    if (!passo->excecao.isEmpty())
        throw Error(passo->excecao);
    caixa.vERRO = passo->erro;
    return passo->leitura;
}

void LeitorRoteiro::RespostaRecusa(const station::DadosCaixa &, const station::ErroCaixa &erro)
{
    m_roteiro->registrarResposta(QStringLiteral("recusa:") + erro.texto);
}

void LeitorRoteiro::RespostaErroGeral(const station::DadosCaixa &, const QString &texto)
{
    m_roteiro->registrarResposta(QStringLiteral("geral:") + texto);
}

bool ProcessadorRoteiro::VerificarEGravar(
    const station::ExecucaoEstacao &execucao, station::DadosCaixa &caixa, station::SaidaCiclo &saida)
{
    ++m_roteiro->processadas;
    if (m_roteiro->passoDaEstacao)
        return station::criarProcessadorCaixa()->VerificarEGravar(execucao, caixa, saida);
    if (!m_roteiro->processar)
        return true;
    m_roteiro->processar(caixa);
    return false;
}

station::TThreadLeitura::FabricaLeitor fabricaLeitor(const std::shared_ptr<Roteiro> &roteiro)
{
    return [roteiro](station::ExecucaoEstacao &, station::ContextoEstacao &) {
        return std::make_unique<LeitorRoteiro>(roteiro);
    };
}

station::TThreadLeitura::FabricaProcessador fabricaProcessador(const std::shared_ptr<Roteiro> &roteiro)
{
    return [roteiro] { return std::make_unique<ProcessadorRoteiro>(roteiro); };
}

} // namespace korva::test
