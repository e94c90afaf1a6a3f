#include "IdentificarCaixa.h"

#include "ConsultasEstacao.h"
#include "DadosCaixa.h"
#include "Query.h"
#include "SepararLeitura.h"

namespace korva::station {

namespace {

// Holds the pre-label's row until the box's transaction ends: a second station that reads the same pre-label now
// waits here, then finds the box this one recorded. On SQLite the write also starts the transaction's write lock
// before anything is read.
void reservarPreEtiqueta(qint64 id)
{
    db::Query query;
    query << "UPDATE korva_pcp.pre_etiqueta SET amostra = amostra WHERE id_pre_etiqueta = :id_pre_etiqueta";
    query.bind(QStringLiteral("id_pre_etiqueta"), id).exec();
}

bool caixaJaGerada(qint64 id)
{
    db::Query query;
    query << " select id_lote_entrada from korva_pcp.producao_automatica"
          << "  where id_pre_etiqueta = :id_pre_etiqueta"
          << "  and id_lote_entrada is not null";
    query.bind(QStringLiteral("id_pre_etiqueta"), id).exec();
    return query.next();
}

struct PreEtiqueta
{
    qint64 linha = 0;
    QVariant empresa;
    qint64 ordem = 0;
    QString amostra;
    bool coletada = false;
};

std::optional<PreEtiqueta> buscarPreEtiqueta(qint64 id)
{
    db::Query query;
    query << "SELECT pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra, lp.codigo_empresa,"
          << "       COALESCE(pe.id_tabela_pcp, 0) AS id_tabela_pcp"
          << "  FROM korva_pcp.pre_etiqueta pe"
          << "  LEFT JOIN korva_pcp.linha_producao lp ON lp.id_linha_producao = pe.id_linha_producao"
          << " WHERE pe.id_pre_etiqueta = :id_pre_etiqueta";
    query.bind(QStringLiteral("id_pre_etiqueta"), id).exec();
    if (!query.next())
        return std::nullopt;
    PreEtiqueta pre;
    pre.linha = query.value(QStringLiteral("id_linha_producao")).toLongLong();
    pre.empresa = query.value(QStringLiteral("codigo_empresa"));
    pre.ordem = query.value(QStringLiteral("id_tabela_pcp")).toLongLong();
    pre.amostra = query.value(QStringLiteral("amostra")).toString();
    pre.coletada = !query.isNull(QStringLiteral("data_coleta_amostra"));
    return pre;
}

int sifDaEmpresa(double empresa)
{
    db::Query query;
    query << " select e.sif from korva_fis.empresa e where e.codigo_empresa = :codigo_empresa";
    query.bind(QStringLiteral("codigo_empresa"), empresa).exec();
    return query.next() ? query.value(0).toInt() : 0;
}

} // namespace

ErroCaixa IdentificarCaixa(DadosCaixa &caixa)
{
    DadosCaixa::Leitura &leitura = caixa.leitura;
    const CamposLeitura campos = SepararLeitura(leitura.FRetorno);

    // A product field that is no number names no product: the box is refused, the run goes on.
    const std::optional<qint64> produto = inteiroDoCampo(campos.codigoProduto);
    if (!produto)
        return Erros::ERROR_0001;
    leitura.FCodigoProduto = QString::number(*produto);
    if (*produto == 0)
        return Erros::ERROR_0001;

    leitura.FNumeroCaixa = campos.preEtiqueta;
    if (leitura.FNumeroCaixa.isEmpty() || leitura.FNumeroCaixa == QLatin1String("0000000000"))
        return Erros::ERROR_0001;
    // Nor does a pre-label field that is no number name a pre-label.
    const std::optional<qint64> id = inteiroDoCampo(leitura.FNumeroCaixa);
    if (!id)
        return Erros::ERROR_0004;

    reservarPreEtiqueta(*id);
    if (caixaJaGerada(*id))
        return Erros::ERROR_0005;

    const std::optional<PreEtiqueta> pre = buscarPreEtiqueta(*id);
    if (!pre) {
        leitura.linha.reset();
        return Erros::ERROR_0004;
    }
    leitura.vLinhaProducao = pre->linha;
    caixa.ordem.vEmpresa = pre->empresa.toDouble();
    leitura.vPreEtiquetaOP = pre->ordem;

    ErroCaixa erro;
    leitura.vAmostraColetada = QStringLiteral("N");
    const QSqlRecord registro = Consultas::linhaProducao(leitura.vLinhaProducao);
    if (registro.isEmpty()) {
        leitura.linha.reset();
        erro = Erros::ERROR_0014;
    } else {
        leitura.linha = LinhaProducao::deRegistro(registro);
        leitura.vEtiquetaOP = leitura.linha->pre_etiqueta_id_tabela_pcp;
    }

    // A sample pre-label waits for its collection; once collected, its box goes through without lot separation.
    if (pre->amostra == QLatin1String("S")) {
        if (!pre->coletada)
            erro = Erros::ERROR_0018;
        else
            leitura.vAmostraColetada = QStringLiteral("S");
    }
    if (!erro.vazio())
        return erro;

    leitura.codigoSIF = sifDaEmpresa(caixa.ordem.vEmpresa);
    return {};
}

} // namespace korva::station
