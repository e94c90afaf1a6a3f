#include "TParametrosEtiqueta.h"

#include "CommonRoutines.h"
#include "Error.h"
#include "ParametrosGs1.h"
#include "ParametrosSql.h"
#include "Query.h"

#include <QLocale>

#include <algorithm>
#include <functional>
#include <optional>

namespace korva::labels {

namespace {

QVariant nulo(TipoDados tipo)
{
    switch (tipo) {
    case TipoDados::Texto:
        return QVariant(QMetaType(QMetaType::QString));
    case TipoDados::Inteiro:
        return QVariant(QMetaType(QMetaType::Int));
    case TipoDados::Real:
        return QVariant(QMetaType(QMetaType::Double));
    case TipoDados::DataHora:
        return QVariant(QMetaType(QMetaType::QDateTime));
    }
    return {};
}

// The value in the parameter's type; nullopt when the value cannot take it.
std::optional<QVariant> converter(const QVariant &valor, TipoDados tipo)
{
    if (valor.isNull() || !valor.isValid())
        return nulo(tipo);
    bool ok = true;
    switch (tipo) {
    case TipoDados::Texto:
        return QVariant(valor.toString());
    case TipoDados::Inteiro: {
        const double numero = valor.toDouble(&ok);
        if (!ok || numero != qint64(numero) || numero > INT_MAX || numero < INT_MIN)
            return std::nullopt;
        return QVariant(int(numero));
    }
    case TipoDados::Real: {
        const double numero
            = valor.typeId() == QMetaType::QString ? QLocale().toDouble(valor.toString(), &ok) : valor.toDouble(&ok);
        if (!ok)
            return std::nullopt;
        return QVariant(numero);
    }
    case TipoDados::DataHora: {
        const QDateTime data = db::Query::toDateTime(valor);
        if (!data.isValid())
            return std::nullopt;
        return QVariant(data);
    }
    }
    return std::nullopt;
}

QVariant anulavel(const QVariant &valor)
{
    return valor;
}

QVariant data(const QDateTime &valor)
{
    return valor.isValid() ? QVariant(valor) : QVariant(QMetaType(QMetaType::QDateTime));
}

// Where the job's values come from for one list: the record, and the few looked up in the database on demand.
struct Fonte
{
    const TEtiqueta &e;
    ContextoParametros contexto;
    bool classico;

    QVariant empresaLinha() const
    {
        QVariant empresa = e.idLinhaProducao != 0
            ? db::BuscaValor(QStringLiteral("KORVA_PCP.LINHA_PRODUCAO"), QStringLiteral("CODIGO_EMPRESA"),
                QStringLiteral("ID_LINHA_PRODUCAO"), {}, double(e.idLinhaProducao), contexto.alias)
            : e.codigoEmpresa;
        if (classico && empresa.toString().trimmed().isEmpty())
            empresa = e.codigoEmpresa;
        return empresa;
    }
    QVariant maquina() const
    {
        return db::BuscaValor(QStringLiteral("KORVA_PCP.PARAMETRO_BALANCA"), QStringLiteral("ID_PARAMETRO_BALANCA"),
            QStringLiteral("upper(ESTACAO)"), {}, db::NomeEstacao(), contexto.alias);
    }
};

enum Uso { Classico = 1, Modelo = 2, Ambos = 3 };

struct ParametroNomeado
{
    const char *nome;
    TipoDados tipo;
    int uso;
    // Internal-label jobs: 0 every job, 1 internal-label jobs only, -1 every other job.
    int interna;
    std::function<QVariant(const Fonte &)> valor;
};

const QList<ParametroNomeado> &tabela()
{
    using T = TipoDados;
    static const QList<ParametroNomeado> parametros {
        { "ID_LOTE_ENTRADA", T::Real, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.idLoteEntrada); } },
        { "NUMERO_CAIXA", T::Texto, Ambos, 0, [](const Fonte &f) { return QVariant(f.e.numeroCaixa); } },
        { "ID_IDIOMA", T::Real, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.idIdioma); } },
        { "MAQUINA", T::Texto, Ambos, 0, [](const Fonte &f) { return f.maquina(); } },
        { "DATA_IMPRESSA", T::DataHora, Ambos, 0, [](const Fonte &f) { return data(f.e.dataImpressa); } },
        { "DATA_PRODUCAO", T::DataHora, Ambos, 0, [](const Fonte &f) { return data(f.e.dataProducao); } },
        { "DATA", T::DataHora, Modelo, 0, [](const Fonte &f) { return data(f.e.dataProducao); } },
        { "PESO", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(double(f.e.pesoLiquido)); } },
        { "NUMERO_LOTE", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(f.e.numeroLote); } },
        { "DATA_VALIDADE", T::DataHora, Ambos, 0,
            [](const Fonte &f) {
                if (f.classico && f.e.dataValidade.isValid())
                    return QVariant(f.e.dataValidade.date().startOfDay());
                return data(f.e.dataValidade);
            } },
        { "QUANTIDADE", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(double(f.e.qtdPC)); } },
        { "CODIGO_PRODUTO", T::Texto, Ambos, 0, [](const Fonte &f) { return QVariant(f.e.codigoProduto); } },
        { "TARA_CAIXA", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(double(f.e.taraCaixa)); } },
        { "TARA_EMBALAGEM", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(double(f.e.taraEmbalagem)); } },
        { "PESO_BRUTO", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(double(f.e.pesoBruto)); } },
        { "PESO_LIQUIDO", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(double(f.e.pesoLiquido)); } },
        { "SEQUENCIAL_PRODUTO", T::Real, Ambos, 0, [](const Fonte &f) { return QVariant(f.e.sequencialProduto); } },
        { "CODIGO_EMPRESA", T::Real, Ambos, 0, [](const Fonte &f) { return f.empresaLinha(); } },
        { "EMPRESA", T::Real, Ambos, -1, [](const Fonte &f) { return f.empresaLinha(); } },
        { "CLIENTE", T::Real, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.codigoCliente); } },
        { "CODIGO_FABRICA", T::Texto, Ambos, 0, [](const Fonte &f) { return QVariant(f.e.codigoFabricaCodBar); } },
        { "PRODUTO_SIMILAR", T::Texto, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.codigoProdutoSimilar); } },
        { "SEQUENCIAL_PRODUTO_SIMILAR", T::Real, Ambos, 0,
            [](const Fonte &f) { return anulavel(f.e.sequencialProdutoSimilar); } },
        { "ID_CARCACA_PESAGEM", T::Real, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.idCarcacaPesagem); } },
        { "CRACHA", T::Texto, Ambos, 0, [](const Fonte &f) { return QVariant(f.e.cracha); } },
        { "DATA_ABATE", T::DataHora, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.dataAbate); } },
        { "EMPRESA_CONECTADA", T::Real, Ambos, 0, [](const Fonte &f) { return db::EmpresaAtual(f.contexto.alias); } },
        { "ID_PALLET", T::Real, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.idPallet); } },
        { "ID_GANCHEIRA", T::Real, Ambos, 0, [](const Fonte &f) { return anulavel(f.e.idGancheira); } },
        { "BANDA", T::Inteiro, Ambos, 0, [](const Fonte &f) { return QVariant(f.e.banda); } },
        { "RASTREABILIDADE", T::Texto, Modelo, 0, [](const Fonte &f) { return QVariant(f.e.rastreabilidade); } },
        { "ID_TABELA_PCP", T::Real, Modelo, 0, [](const Fonte &f) { return anulavel(f.e.idTabelaPcp); } },
        { "ID_ITEM_TABELA_PCP", T::Real, Modelo, 0, [](const Fonte &f) { return anulavel(f.e.idItemTabelaPcp); } },
        { "REPRESENTANTE", T::Inteiro, Modelo, 1,
            [](const Fonte &f) { return QVariant(f.contexto.quantidadeEtiquetasInternas); } },
        { "QUANTIDADE_ETIQUETAS", T::Inteiro, Modelo, 1,
            [](const Fonte &f) { return QVariant(f.contexto.quantidadeEtiquetasInternas); } },
        { "EMPRESA", T::Texto, Modelo, 1, [](const Fonte &f) { return QVariant(f.e.codigoProduto); } },
    };
    return parametros;
}

// The GS1 parameters the SQL declares, after the fixed ones: their box values are read once for all of them.
void acrescentarGs1(TParametrosEtiquetaList &lista, const Fonte &fonte, const QStringList &declarados)
{
    QStringList nomes;
    QList<PedidoGs1> pedidos;
    for (const QString &nome : declarados) {
        if (const std::optional<PedidoGs1> pedido = PedidoGs1DoNome(nome)) {
            nomes.append(nome);
            pedidos.append(*pedido);
        }
    }
    if (pedidos.isEmpty())
        return;
    const CaixaGs1 caixa = CaixaGs1DaEtiqueta(
        fonte.e, pedidos, [&fonte] { return fonte.empresaLinha(); }, fonte.contexto.alias);
    for (qsizetype i = 0; i < pedidos.size(); ++i)
        lista.Add({ nomes.at(i), ValorGs1(pedidos.at(i), caixa), TipoDados::Texto });
}

TParametrosEtiquetaList montar(const Fonte &fonte, int uso, const QStringList &declarados)
{
    TParametrosEtiquetaList lista;
    for (const ParametroNomeado &p : tabela()) {
        const QString nome = QString::fromLatin1(p.nome);
        if (!(p.uso & uso) || !declarados.contains(nome, Qt::CaseInsensitive))
            continue;
        if ((p.interna == 1 && !fonte.e.etiquetaInterna) || (p.interna == -1 && fonte.e.etiquetaInterna))
            continue;
        lista.Add({ nome, p.valor(fonte), p.tipo });
    }
    if (uso == Modelo)
        acrescentarGs1(lista, fonte, declarados);
    return lista;
}

} // namespace

QString textoId(double id)
{
    return QString::number(id, 'g', 15);
}

int TParametrosEtiquetaList::Add(const TParametrosEtiqueta &parametro)
{
    m_itens.append(parametro);
    return int(m_itens.size()) - 1;
}

const TParametrosEtiqueta *TParametrosEtiquetaList::GetParam(const QString &ParamName) const
{
    const QString procurado = QLocale().toUpper(ParamName);
    for (const TParametrosEtiqueta &parametro : m_itens) {
        if (QLocale().toUpper(parametro.nome) == procurado)
            return &parametro;
    }
    return nullptr;
}

QList<QPair<QString, QVariant>> TParametrosEtiquetaList::VerificarVincular(
    db::Query &consulta, const QString &sql, double idLayout) const
{
    const QStringList grafias = ParametrosDeclarados(sql, Qt::CaseSensitive);
    for (const QString &nome : grafias) {
        if (!GetParam(nome))
            throw Error(QStringLiteral("Parâmetro (") + nome
                + QStringLiteral(") informado no SQL do Layout de Etiqueta (") + textoId(idLayout)
                + QStringLiteral(") não previsto na Rotina de Impressão"));
    }
    QList<QPair<QString, QVariant>> vinculados;
    for (const QString &nome : grafias) {
        const TParametrosEtiqueta &parametro = *GetParam(nome);
        const std::optional<QVariant> valor = converter(parametro.valor, parametro.tipoDados);
        if (!valor)
            throw Error(QStringLiteral("Atenção Problemas no parâmetro ") + nome + QStringLiteral(" com valor ")
                + parametro.valor.toString() + QStringLiteral(" e tipo de dados ")
                + QString::number(int(parametro.tipoDados)));
        consulta.bind(nome, *valor);
        const bool repetido = std::any_of(vinculados.cbegin(), vinculados.cend(),
            [&](const auto &vinculado) { return vinculado.first.compare(nome, Qt::CaseInsensitive) == 0; });
        if (!repetido)
            vinculados.append({ nome, *valor });
    }
    return vinculados;
}

TParametrosEtiquetaList ParametrosModelo(
    const TEtiqueta &etiqueta, const ContextoParametros &contexto, const QStringList &declarados)
{
    TParametrosEtiquetaList lista = montar({ etiqueta, contexto, false }, Modelo, declarados);
    if (etiqueta.Q_ParametrosAdicionais) {
        const QList<QSqlRecord> linhas = etiqueta.Q_ParametrosAdicionais->linhas();
        for (const QSqlRecord &linha : linhas)
            lista.Add({ linha.value(QStringLiteral("parametro")).toString(),
                QVariant(linha.value(QStringLiteral("valor")).toString()), TipoDados::Texto });
    }
    return lista;
}

TParametrosEtiquetaList ParametrosClassico(
    const TEtiqueta &etiqueta, const QStringList &declarados, const QString &alias)
{
    return montar({ etiqueta, { 0, alias }, true }, Classico, declarados);
}

} // namespace korva::labels
