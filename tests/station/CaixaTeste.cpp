#include "CaixaTeste.h"

#include "CommonRoutines.h"
#include "ConsultasEstacao.h"
#include "Error.h"
#include "ProcessadorCaixa.h"
#include "Query.h"
#include "TestPlant.h"

#include "PoolEtiquetas.h"

#include <QFile>
#include <QSqlField>
#include <QSqlRecord>

namespace korva::test {

namespace {

void linhaExtra(qint64 id, const QString &descricao, const QString &tipoProcesso, int preEtiquetaOP)
{
    executar(QStringLiteral("INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,"
                            " utiliza_esteira_automatizada, imprime_etiqueta_erro, timeout_pesagem, tipo_processo,"
                            " codigo_fabrica, desativar_controle_pc_produz, pre_etiqueta_id_tabela_pcp)"
                            " VALUES (:id, 1, :descricao, 1, 1, 0, 0, :tipo, '7', 1, :pre)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("descricao"), descricao },
            { QStringLiteral("tipo"), tipoProcesso }, { QStringLiteral("pre"), preEtiquetaOP } });
    executar(QStringLiteral("INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao)"
                            " VALUES (:usuario, :linha)"),
        { { QStringLiteral("usuario"), db::UsuarioAtual() }, { QStringLiteral("linha"), id } });
}

void produto(qint64 seq, const QString &codigo, double bruto, double liquido, const QVariant &embalagem,
    const QString &extra = {}, const QString &valores = {})
{
    executar(
        QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, ativo,"
                       " id_linha_produto, id_grupo_produto, id_material, id_embalagem, peso_bruto, peso_liquido,"
                       " dias_validade, calcula_validade_sobre, percentual_variacao_embalagem%1)"
                       " VALUES (:seq, :codigo, :codigo2, 1, 1, 1, 1, :embalagem, :bruto, :liquido, 30, 'E', 30%2)")
            .arg(extra, valores),
        { { QStringLiteral("seq"), seq }, { QStringLiteral("codigo"), codigo },
            { QStringLiteral("codigo2"), QStringLiteral("Produto ") + codigo },
            { QStringLiteral("embalagem"), embalagem }, { QStringLiteral("bruto"), bruto },
            { QStringLiteral("liquido"), liquido } });
}

void item(qint64 id, qint64 ordem, qint64 produto, const QVariant &minimo, const QVariant &maximo)
{
    executar(QStringLiteral("INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
                            " sequencial_produto, situacao, prioridade_producao, quantidade, tolerancia,"
                            " tipo_unidade_medida, qtd_minima_pecas, qtd_maxima_pecas, limite_minimo_peso,"
                            " limite_maximo_peso, id_parametro_lote, id_idioma, sexo)"
                            " VALUES (:id, :ordem, :produto, 'A', 1, 1000, 0, 'U', 1, 40, :minimo, :maximo, 1, 1,"
                            " 'M')"),
        { { QStringLiteral("id"), id }, { QStringLiteral("ordem"), ordem }, { QStringLiteral("produto"), produto },
            { QStringLiteral("minimo"), minimo }, { QStringLiteral("maximo"), maximo } });
}

void ordem(qint64 id, qint64 linha, const QVariant &programacao, int prioridade)
{
    executar(QStringLiteral("INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao,"
                            " prioridade, operacao, origem, data_programacao, id_linha_producao, codigo_almoxarifado)"
                            " VALUES (:id, 1, :descricao, 'A', :prioridade, 'P', 'P', :programacao, :linha, 10)"),
        { { QStringLiteral("id"), id }, { QStringLiteral("descricao"), QStringLiteral("OP %1").arg(id) },
            { QStringLiteral("prioridade"), prioridade }, { QStringLiteral("programacao"), programacao },
            { QStringLiteral("linha"), linha } });
}

void preEtiquetas(qint64 primeira, int quantas, qint64 linha, const QVariant &ordem)
{
    executar(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 FROM dual UNION ALL SELECT i + 1 FROM n WHERE i < :ultima)"
                       " INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
                       " sequencial_produto, id_tabela_pcp, amostra)"
                       " SELECT :primeira + i, CAST(:linha AS bigint), 1, CAST(:ordem AS bigint), 'N' FROM n"),
        { { QStringLiteral("ultima"), quantas - 1 }, { QStringLiteral("primeira"), primeira },
            { QStringLiteral("linha"), linha }, { QStringLiteral("ordem"), ordem } });
}

} // namespace

void prepararCaixas()
{
    prepararEstacao();
    acrescentarCaixas();
}

std::unique_ptr<TestPlant> plantaDeCaixas(db::Engine engine)
{
    auto plant = createPlant(engine);
    if (!plant)
        return nullptr;
    plant->bindDataBase();
    prepararCaixas();
    return plant;
}

void acrescentarCaixas()
{
    const QVariant nenhum(QMetaType(QMetaType::LongLong));
    const QVariant hoje = QDate::currentDate().startOfDay();
    executar(QStringLiteral("INSERT INTO korva_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao,"
                            " codigo_especie) VALUES (1, 'Produção', 'PRD')"));
    executar(QStringLiteral("INSERT INTO korva_pcp.parametros (codigo_empresa, producao, reprocessamento,"
                            " reclassificacao, hora_inicio_dia, habilitado_ue, tara_carretilha, tara_gancheira,"
                            " utiliza_controle_producao, informar_layout_reprocesso)"
                            " VALUES (1, 1, 2, 3, NULL, 0, 3, 0.8, 0, 0)"));
    executar(QStringLiteral("INSERT INTO korva_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa,"
                            " imprime_empresa) VALUES (1, '000000', 1)"));
    executar(QStringLiteral("INSERT INTO korva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote,"
                            " operacao_lote) VALUES (1, 1, 7, 'PR')"));
    executar(QStringLiteral("INSERT INTO korva_ven.linha_produto (id_linha_produto, descricao, origem)"
                            " VALUES (1, 'Cortes', 'P')"));
    executar(QStringLiteral("INSERT INTO korva_ven.grupo_produto (id_grupo_produto, descricao) VALUES (1, 'Cortes')"));
    // The box label: the recorded box read back by its number.
    executar(QStringLiteral("INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, ativo, novo_layout, sql,"
                            " layout_etiqueta) VALUES (1, 'Caixa', 1, 1, 'SELECT l.numero_caixa AS caixa, l.peso AS"
                            " peso FROM korva_pcp.lote_entrada l WHERE l.numero_caixa = :NUMERO_CAIXA',"
                            " '^XA^FO30,30^FDCaixa <<CAIXA>> <<PESO>> kg^FS^XZ')"));
    executar(
        QStringLiteral("INSERT INTO korva_mat.material (id_material, descricao, id_layout_exp) VALUES (1, 'M', 1)"));
    executar(QStringLiteral("INSERT INTO korva_ven.embalagem (id_embalagem, descricao, peso_embalagem,"
                            " utiliza_embalagem_plastica, peso_embalagem_plastica)"
                            " VALUES (1, 'Caixa', 0.5, 0, 0), (2, 'Caixa com saco', 0.45, 1, 0.015)"));

    executar(QStringLiteral("UPDATE korva_pcp.linha_producao SET codigo_fabrica = '7', tipo_processo = 'D',"
                            " desativar_controle_pc_produz = 1 WHERE id_linha_producao = :linha"),
        { { QStringLiteral("linha"), Linhas::Serial } });
    linhaExtra(Caixas::LinhaPreEtiqueta, QStringLiteral("Linha Pré-etiqueta"), QStringLiteral("D"), 1);
    linhaExtra(Caixas::LinhaI, QStringLiteral("Linha I"), QStringLiteral("I"), 0);
    linhaExtra(Caixas::LinhaRE, QStringLiteral("Linha Reetiquetagem"), QStringLiteral("RE"), 0);

    executar(QStringLiteral("UPDATE korva_ven.produto SET peso_bruto = 1, peso_liquido = 0.9, id_linha_produto = 1,"
                            " id_grupo_produto = 1, id_material = 1, dias_validade = 30, calcula_validade_sobre = 'E'"
                            " WHERE sequencial_produto = 1"));
    produto(2, QStringLiteral("200"), 20, 19.5, 1);
    produto(3, QStringLiteral("300"), 10.5, 10, nenhum, QStringLiteral(", permite_peso_padrao, tipo_peso_padrao"),
        QStringLiteral(", 1, 'A'"));
    produto(4, QStringLiteral("400"), 10.5, 10, nenhum,
        QStringLiteral(", permite_peso_padrao, tipo_peso_padrao, variacao_peso_padrao_minimo,"
                       " variacao_peso_padrao_maximo"),
        QStringLiteral(", 1, 'V', 0.2, 0.2"));
    produto(5, QStringLiteral("500"), 20, 19.5, 1,
        QStringLiteral(", tipo_classificacao, utiliza_gancheira, tara_carretilha"), QStringLiteral(", 'CCO', 1, 2.5"));
    produto(6, QStringLiteral("600"), 10, 9.5, 2);

    ordem(Caixas::OrdemDoDia, Linhas::Serial, hoje, 1);
    item(Caixas::Item123, Caixas::OrdemDoDia, 1, 0.5, 1.0);
    for (qint64 seq = 2; seq <= 6; ++seq)
        item(1000 + seq, Caixas::OrdemDoDia, seq, nenhum, nenhum);
    ordem(Caixas::OrdemDaPreEtiqueta, Caixas::LinhaPreEtiqueta, QVariant(QMetaType(QMetaType::QDateTime)), 1);
    item(2001, Caixas::OrdemDaPreEtiqueta, 1, 0.5, 1.0);

    preEtiquetas(1001, 200, Linhas::Serial, nenhum);
    preEtiquetas(2001, 50, Caixas::LinhaPreEtiqueta, Caixas::OrdemDaPreEtiqueta);
    preEtiquetas(2051, 1, Caixas::LinhaPreEtiqueta, nenhum);
    preEtiquetas(3001, 20, Caixas::LinhaI, nenhum);
    preEtiquetas(4001, 20, Caixas::LinhaRE, nenhum);
    // A pre-label of an inactive line, a sample waiting for its collection and a sample already collected.
    preEtiquetas(1301, 1, Linhas::Inativa, nenhum);
    preEtiquetas(1302, 2, Linhas::Serial, nenhum);
    executar(QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET amostra = 'S' WHERE id_pre_etiqueta IN (1302, 1303)"));
    executar(
        QStringLiteral("UPDATE korva_pcp.pre_etiqueta SET data_coleta_amostra = :agora WHERE id_pre_etiqueta = 1303"),
        { { QStringLiteral("agora"), QDateTime::currentDateTime() } });
}

QString leitura(qint64 produto, qint64 preEtiqueta, int pecas, const QString &gramas)
{
    return QStringLiteral("%1").arg(produto, 9, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(preEtiqueta, 10, 10, QLatin1Char('0')) + QStringLiteral("110")
        + QStringLiteral("%1").arg(pecas, 2, 10, QLatin1Char('0')) + QLatin1Char('%') + gramas + QLatin1Char('g');
}

QList<QPair<QString, int>> motores()
{
    QList<QPair<QString, int>> lista { { QStringLiteral("sqlite"), int(db::Engine::Sqlite) } };
    if (postgresAvailable())
        lista.append({ QStringLiteral("postgresql"), int(db::Engine::Postgres) });
    return lista;
}

qsizetype caixasGravadas()
{
    return linhas(QStringLiteral("SELECT id_lote_entrada FROM korva_pcp.lote_entrada WHERE id_lote_entrada < 500"))
        .size();
}

QList<QVariantMap> linhas(const QString &sql, const QVariantMap &valores)
{
    db::Query query;
    query << sql;
    for (auto it = valores.cbegin(); it != valores.cend(); ++it)
        query.bind(it.key(), it.value());
    query.exec();
    QList<QVariantMap> resultado;
    while (query.next()) {
        QVariantMap mapa;
        const QSqlRecord registro = query.record();
        for (int i = 0; i < registro.count(); ++i)
            mapa.insert(registro.fieldName(i).toLower(), registro.value(i));
        resultado.append(mapa);
    }
    return resultado;
}

QVariantMap linha(const QString &sql, const QVariantMap &valores)
{
    const QList<QVariantMap> todas = linhas(sql, valores);
    return todas.isEmpty() ? QVariantMap() : todas.first();
}

void falhaAposGravar(db::Engine engine, bool instalar)
{
    if (engine == db::Engine::Postgres) {
        if (instalar) {
            executar(QStringLiteral(
                "CREATE FUNCTION korva_pcp.falha_teste() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                " IF NEW.mensagem_erro = 'Gerado Lote Entrada' THEN RAISE EXCEPTION 'falha injetada'; END IF;"
                " RETURN NEW; END $$"));
            executar(QStringLiteral("CREATE TRIGGER falha_teste BEFORE INSERT ON korva_pcp.producao_automatica"
                                    " FOR EACH ROW EXECUTE FUNCTION korva_pcp.falha_teste()"));
        } else {
            executar(QStringLiteral("DROP TRIGGER falha_teste ON korva_pcp.producao_automatica"));
        }
        return;
    }
    if (instalar)
        executar(QStringLiteral("CREATE TRIGGER korva_pcp.falha_teste BEFORE INSERT ON producao_automatica"
                                " WHEN NEW.mensagem_erro = 'Gerado Lote Entrada'"
                                " BEGIN SELECT RAISE(ABORT, 'falha injetada'); END"));
    else
        executar(QStringLiteral("DROP TRIGGER korva_pcp.falha_teste"));
}

void SaidaGravada::log(const QString &mensagem)
{
    QMutexLocker trava(&m_mutex);
    m_logs.append(mensagem);
}

bool SaidaGravada::etiquetaErro(const station::DadosCaixa &, int quantidade, const QString &numeroCaixa, double idioma)
{
    QMutexLocker trava(&m_mutex);
    m_etiquetas.append(QStringLiteral("%1/%2/%3").arg(quantidade).arg(numeroCaixa).arg(idioma));
    return true;
}

QStringList SaidaGravada::logs() const
{
    QMutexLocker trava(&m_mutex);
    return m_logs;
}

QStringList SaidaGravada::etiquetas() const
{
    QMutexLocker trava(&m_mutex);
    return m_etiquetas;
}

QByteArray ImpressoraArquivo::impresso() const
{
    QFile arquivo(porta());
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

void apontarImpressora(station::ContextoEstacao &contexto, const QString &porta)
{
    QSqlRecord parametros = contexto.parametrosProducao.ler();
    const QString campo = QStringLiteral("porta_impressora_1");
    if (parametros.indexOf(campo) < 0)
        parametros.append(QSqlField(campo, QMetaType(QMetaType::QString)));
    parametros.setValue(campo, porta);
    contexto.parametrosProducao.definir(parametros);
}

void encerrarEtiquetas()
{
    labels::PoolEtiquetas::padrao().encerrar(10000);
    labels::PoolEtiquetas::padrao().reabrir();
}

EstacaoSincrona::EstacaoSincrona(qint64 linha, const QString &fornecedor, station::Sorteio sorteio)
{
    for (const QSqlRecord &registro : station::Consultas::linhasDoUsuario())
        if (registro.value(QStringLiteral("id_linha_producao")).toLongLong() == linha)
            contexto->linhaAtual.definir(registro);
    contexto->nomeEstacao.definir(QStringLiteral("ESTACAO-TESTE"));
    apontarImpressora(*contexto, impressora.porta());
    execucao = station::montarExecucao(*contexto);
    execucao.vEsteira = fornecedor;
    m_processador
        = sorteio ? station::criarProcessadorCaixaComSorteio(std::move(sorteio)) : station::criarProcessadorCaixa();
    m_ciclo = std::make_unique<station::CicloCaixa>(execucao, *contexto, m_leitor, *m_processador, saida);
}

station::DadosCaixa EstacaoSincrona::ler(const QString &texto, QString *falha)
{
    roteiro->adicionar({ texto, {}, {} });
    try {
        m_ciclo->executar(std::stop_source().get_token());
    } catch (const std::exception &erro) {
        // As the reading thread does with a cycle broken by an unexpected failure.
        if (falha)
            *falha = messageOf(erro);
        m_ciclo->encerrarComErro(messageOf(erro));
    }
    return m_ciclo->caixa();
}

} // namespace korva::test
