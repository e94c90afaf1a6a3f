#include "BuscaOrdemProducao.h"

#include "CalculaTara.h"
#include "CommonRoutines.h"
#include "ConsultasEstacao.h"
#include "ConsultasOrdem.h"
#include "DadosCaixa.h"
#include "DefineDatas.h"
#include "ExecucaoEstacao.h"
#include "PontoSalvamento.h"
#include "Query.h"
#include "SelecionaOrdemProducao.h"
#include "SepararLeitura.h"

namespace korva::station {

namespace {

bool reetiquetagemOuTerceiros(const DadosCaixa::Ordem &ordem)
{
    return ordem.Operacao == QLatin1String("RE") || ordem.Origem == QLatin1String("T");
}

QString situacaoDoItem(const QVariant &item, qint64 &processo)
{
    db::Query query;
    query << "SELECT i.situacao, i.id_processo FROM korva_pcp.item_tabela_pcp i"
          << " WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp";
    query.bind(QStringLiteral("id_item_tabela_pcp"), item.isNull() ? QVariant(qint64(0)) : QVariant(item.toLongLong()))
        .exec();
    if (!query.next())
        return {};
    processo = query.value(QStringLiteral("id_processo")).toLongLong();
    return query.value(QStringLiteral("situacao")).toString();
}

// The validity of the box: the item's own, else the production date plus the validity days, else plus the
// product's. A re-labelling line and third-party products count the days only.
QVariant validade(const DadosCaixa &caixa)
{
    const DadosCaixa::Ordem &ordem = caixa.ordem;
    const DetalhesProduto &detalhes = *ordem.detalhes;
    if (reetiquetagemOuTerceiros(ordem))
        return ordem.p_data.addDays(detalhes.dias_validade);
    if (!detalhes.data_validade.isNull())
        return detalhes.data_validade;
    if (detalhes.dias_validade > 0)
        return ordem.p_data.addDays(detalhes.dias_validade);
    const QVariant dias = db::BuscaValor(QStringLiteral("KORVA_VEN.PRODUTO"), QStringLiteral("DIAS_VALIDADE"),
        QStringLiteral("CODIGO_PRODUTO"), QString(), caixa.leitura.FCodigoProduto);
    return ordem.p_data.addDays(dias.toInt());
}

// Piece control and slaughter-date production follow the destination of the order's sales order, or, without
// one, the first internal-market destination.
void lerControleDoDestino(DadosCaixa &caixa)
{
    DadosCaixa::Ordem &ordem = caixa.ordem;
    db::Query query;
    if (!ordem.detalhes->id_ordem_venda.isNull()) {
        query << "SELECT d.utiliza_controle_peca, d.data_producao_data_abate"
              << "  FROM korva_ven.ordem_venda ov"
              << "  JOIN korva_pec.destino_abate d ON d.id_destino_abate = ov.id_destino_abate"
              << " WHERE ov.id_ordem_venda = :id_ordem_venda";
        query.bind(QStringLiteral("id_ordem_venda"), ordem.detalhes->id_ordem_venda.toLongLong());
    } else {
        query << "SELECT d.utiliza_controle_peca, d.data_producao_data_abate"
              << "  FROM korva_pec.destino_abate d"
              << " WHERE d.mercado_interno = 1 AND d.tipo_destino = 'D'"
              << " ORDER BY d.id_destino_abate";
    }
    query.exec();
    if (!query.next())
        return;
    const int desativado = caixa.leitura.linha ? caixa.leitura.linha->desativar_controle_pc_produz.toInt() : 0;
    ordem.utilizaControlePC = query.value(QStringLiteral("utiliza_controle_peca")).toInt() == 1 && desativado == 0;
    ordem.DataProducaoDataAbate = query.value(QStringLiteral("data_producao_data_abate")).toInt() == 1;
}

// A destination that cannot be read leaves both off, and the box goes on within its transaction.
void controleDoDestino(DadosCaixa &caixa)
{
    DadosCaixa::Ordem &ordem = caixa.ordem;
    ordem.utilizaControlePC = false;
    ordem.DataProducaoDataAbate = false;
    if (ordem.detalhes->operacao != QLatin1String("P"))
        return;
    // Both are set only once the destination's row was read.
    db::tentarIsolado([&] { lerControleDoDestino(caixa); });
}

} // namespace

ErroCaixa BuscaOrdemProducao(const ExecucaoEstacao &execucao, DadosCaixa &caixa)
{
    DadosCaixa::Ordem &ordem = caixa.ordem;
    const QString &codigo = caixa.leitura.FCodigoProduto;
    if (codigo.isEmpty() || codigo == QLatin1String("0"))
        return {};
    // The box's company decides its day, its default order and its tares, whatever line the window shows.
    const QSqlRecord parametros = Consultas::parametrosEmpresa(ordem.vEmpresa);
    ordem.parametros = ParametrosEmpresa::deRegistro(parametros);
    // The server's clock as the parameters were read, in the same round trip.
    ordem.agora = parametros.isEmpty() ? db::DataServidor()
                                       : db::Query::toDateTime(parametros.value(QStringLiteral("data_servidor")));

    const bool todosItens = caixa.leitura.linha && caixa.leitura.linha->permite_selecionar_op.toInt() == 1;
    if (caixa.leitura.vEtiquetaOP >= 1) {
        if (caixa.leitura.vPreEtiquetaOP == 0)
            return Erros::ERROR_0006;
        const QList<OrdemProducao> ordens
            = Consultas::Q_PreEtiquetaOP(codigo, caixa.leitura.vPreEtiquetaOP, todosItens);
        if (ordens.isEmpty())
            return Erros::ERROR_0006;
        ordem.ordemProducao = ordens.first();
    } else if (const ErroCaixa erro = SelecionaOrdemProducao(execucao, caixa); !erro.vazio()) {
        return erro;
    }
    const OrdemProducao &op = *ordem.ordemProducao;
    ordem.numero_op = QString::number(op.id_tabela_pcp);
    ordem.detalhes = Consultas::Q_DetalhesProduto(op.id_tabela_pcp, op.id_item_tabela_pcp, codigo, ordem.Origem);
    // Without the product's details the box has no limits to be checked against.
    if (!ordem.detalhes)
        return Erros::ERROR_0006;
    const DetalhesProduto &detalhes = *ordem.detalhes;

    qint64 processo = 0;
    if (situacaoDoItem(detalhes.id_item_tabela_pcp, processo) == QLatin1String("C"))
        return Erros::ERROR_0016;
    ordem.vIdProcesso = double(processo);
    ordem.idioma_padrao = detalhes.id_idioma.toDouble();
    caixa.leitura.FSequencialProduto = QString::number(detalhes.sequencial_produto);

    if (!reetiquetagemOuTerceiros(ordem) && !detalhes.id_parametro_lote.isNull()) {
        ordem.parametro_lote = detalhes.id_parametro_lote;
        ordem.operacao_lote = detalhes.operacao_lote;
        ordem.numero_lote = detalhes.numero_lote;
    }
    ordem.peso_maximo
        = emGramas(detalhes.limite_maximo_peso > 0 ? detalhes.limite_maximo_peso : detalhes.peso_bruto * 1.7);
    ordem.peso_minimo
        = emGramas(detalhes.limite_minimo_peso > 0 ? detalhes.limite_minimo_peso : detalhes.peso_bruto * 0.7);
    ordem.peca_minima = detalhes.qtd_minima_pecas;
    ordem.peca_maxima = detalhes.qtd_maxima_pecas;
    DefineDatas(caixa);
    ordem.data_Validade = validade(caixa);
    ordem.sexo = detalhes.sexo;

    CalculaTara(caixa);
    controleDoDestino(caixa);
    return {};
}

} // namespace korva::station
