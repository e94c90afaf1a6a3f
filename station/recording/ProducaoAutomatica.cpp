#include "ProducaoAutomatica.h"

#include "CatalogoErros.h"
#include "DadosCaixa.h"
#include "Error.h"
#include "Query.h"
#include "Transacao.h"

namespace korva::station {

namespace {

QVariant nulo()
{
    return QVariant(QMetaType(QMetaType::LongLong));
}

// A text read as a whole number: Null when it is empty or holds anything else.
QVariant numero(const QString &texto)
{
    bool ok = false;
    const qlonglong valor = texto.trimmed().toLongLong(&ok);
    return ok ? QVariant(valor) : nulo();
}

QVariant texto(const QString &valor)
{
    return valor.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(valor);
}

QVariant dataHora(const QVariant &valor)
{
    const QDateTime data = db::Query::toDateTime(valor);
    return data.isValid() ? QVariant(data) : QVariant(QMetaType(QMetaType::QDateTime));
}

// What a failed cycle leaves of its own box, whatever the failure was.
LinhaProducaoAutomatica linhaDaCaixa(const DadosCaixa &caixa, qint64 linhaJanela)
{
    LinhaProducaoAutomatica linha;
    linha.id_linha_producao = caixa.leitura.vLinhaProducao != 0 ? caixa.leitura.vLinhaProducao : linhaJanela;
    linha.string_plc = texto(caixa.leitura.FRetorno);
    linha.id_tabela_pcp = numero(caixa.ordem.numero_op);
    linha.id_pre_etiqueta = numero(caixa.leitura.FNumeroCaixa);
    linha.id_lote_entrada
        = caixa.gravacao.vIdLoteEntrada > 0 ? QVariant(qlonglong(caixa.gravacao.vIdLoteEntrada)) : nulo();
    linha.data_producao = dataHora(caixa.ordem.data_producao);
    return linha;
}

bool gravada(qint64 id, const QString &alias)
{
    db::Query query(alias);
    query << "SELECT count(*) AS gravadas FROM korva_pcp.producao_automatica"
          << " WHERE id_producao_automatica = :id_producao_automatica";
    query.bind(QStringLiteral("id_producao_automatica"), id).exec();
    query.next();
    return query.value(QStringLiteral("gravadas")).toLongLong() > 0;
}

} // namespace

qint64 ProximoIdProducaoAutomatica(const QString &alias)
{
    db::Query query(alias);
    query << "SELECT nextval('korva_pcp.sq_producao_automatica') AS id_producao_automatica FROM dual";
    query.exec();
    query.next();
    return query.value(QStringLiteral("id_producao_automatica")).toLongLong();
}

void GravarProducaoAutomatica(qint64 id, const LinhaProducaoAutomatica &linha, const QString &alias)
{
    const QString tabela = QStringLiteral("korva_pcp.producao_automatica");
    db::Query query(alias);
    query << "INSERT INTO korva_pcp.producao_automatica"
          << "       (id_producao_automatica, id_linha_producao, id_pre_etiqueta, id_lote_entrada, data_producao,"
          << "        string_plc, mensagem_erro, id_tabela_pcp, data_criacao, usuario_criacao)"
          << "VALUES (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada, :data_producao,"
          << "        :string_plc, :mensagem_erro, :id_tabela_pcp, sysdate(), usuario_banco())";
    query.bind(QStringLiteral("id_producao_automatica"), id)
        .bind(QStringLiteral("id_linha_producao"), linha.id_linha_producao)
        .bind(QStringLiteral("id_pre_etiqueta"), linha.id_pre_etiqueta)
        .bind(QStringLiteral("id_lote_entrada"), linha.id_lote_entrada)
        .bind(QStringLiteral("data_producao"), linha.data_producao)
        // Texts from outside: a reader's or conveyor's text of any length, error messages that quote it.
        .bindOutsideText(tabela, QStringLiteral("string_plc"), linha.string_plc)
        .bindOutsideText(tabela, QStringLiteral("mensagem_erro"), linha.mensagem_erro)
        .bind(QStringLiteral("id_tabela_pcp"), linha.id_tabela_pcp);
    try {
        query.exec();
    } catch (const ConnectionLost &) {
        throw;
    } catch (const DatabaseError &) {
        // Outside a unit of work a statement whose connection was lost runs again on a new one, and the server may
        // have kept the first run: the row under this id is then the one this call wrote.
        if (db::Transacao::emAndamento(db::Aliases::database(alias)) || !gravada(id, alias))
            throw;
    }
}

LinhaProducaoAutomatica linhaDeCaixaGravada(const DadosCaixa &caixa)
{
    LinhaProducaoAutomatica linha = linhaDaCaixa(caixa, caixa.leitura.vLinhaProducao);
    linha.mensagem_erro = QStringLiteral("Gerado Lote Entrada");
    return linha;
}

LinhaProducaoAutomatica linhaDeRecusa(const DadosCaixa &caixa, qint64 linhaJanela)
{
    LinhaProducaoAutomatica linha = linhaDaCaixa(caixa, linhaJanela);
    linha.mensagem_erro = caixa.vERRO.texto;
    // A pre-label that does not exist is not written as if it did.
    if (caixa.vERRO.codigo == Erros::ERROR_0004.codigo)
        linha.id_pre_etiqueta = nulo();
    return linha;
}

LinhaProducaoAutomatica linhaDeErroGeral(const DadosCaixa &caixa, const QString &mensagem, qint64 linhaJanela)
{
    LinhaProducaoAutomatica linha = linhaDaCaixa(caixa, linhaJanela);
    linha.mensagem_erro = Erros::ERROR_9999_com(mensagem).texto;
    return linha;
}

} // namespace korva::station
