#include "ModeloProducao.h"

#include "CatalogoErros.h"
#include "Query.h"

#include <QLocale>

namespace korva::station {

std::optional<QColor> corDaMensagem(const QVariant &mensagem)
{
    const int codigo = Erros::codigoDaMensagem(mensagem);
    if (codigo == 5)
        return corCaixaUtilizada;
    if (codigo >= 1 && codigo <= 9999)
        return corErroGeral;
    return std::nullopt;
}

namespace {

struct DefinicaoColuna
{
    const char *titulo;
    const char *campo;
    bool peso;
};

const DefinicaoColuna colunas[ModeloProducao::QuantidadeColunas] = {
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Registro"), "data_criacao", false },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Serial"), "id_pre_etiqueta", false },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Produto"), "codigo_produto", false },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Descrição"), "descproduto", false },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Peso Bruto"), "peso", true },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Tara"), "tara", true },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Peso Liquido"), "peso_liquido", true },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Qtd"), "qtd_pecas", false },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "OP"), "op", false },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Número"), "numero_caixa", false },
    { QT_TRANSLATE_NOOP("korva::station::ModeloProducao", "Mensagem"), "mensagem", false },
};

QString textoDoValor(const QVariant &valor, int coluna)
{
    if (valor.isNull())
        return {};
    if (coluna == ModeloProducao::Registro)
        return db::Query::toDateTime(valor).toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    if (colunas[coluna].peso)
        return QLocale().toString(valor.toDouble(), 'f', 3);
    // Whole numbers come back as doubles from some engines; show them without a fraction.
    if (valor.typeId() == QMetaType::Double && valor.toDouble() == qint64(valor.toDouble()))
        return QString::number(qint64(valor.toDouble()));
    return valor.toString();
}

} // namespace

void ModeloProducao::definirLinhas(QList<QSqlRecord> linhas)
{
    beginResetModel();
    m_linhas = std::move(linhas);
    endResetModel();
}

int ModeloProducao::rowCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : int(m_linhas.size());
}

int ModeloProducao::columnCount(const QModelIndex &pai) const
{
    return pai.isValid() ? 0 : QuantidadeColunas;
}

QVariant ModeloProducao::data(const QModelIndex &indice, int papel) const
{
    if (!indice.isValid() || indice.row() >= m_linhas.size())
        return {};
    const QSqlRecord &registro = m_linhas.at(indice.row());
    switch (papel) {
    case Qt::DisplayRole:
        return textoDoValor(registro.value(QString::fromLatin1(colunas[indice.column()].campo)), indice.column());
    case Qt::TextAlignmentRole:
        return colunas[indice.column()].peso ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter)) : QVariant();
    case Qt::BackgroundRole:
        if (const auto cor = corDaMensagem(registro.value(QStringLiteral("mensagem"))))
            return *cor;
        return {};
    default:
        return {};
    }
}

QVariant ModeloProducao::headerData(int secao, Qt::Orientation orientacao, int papel) const
{
    if (orientacao != Qt::Horizontal || secao < 0 || secao >= QuantidadeColunas)
        return QAbstractTableModel::headerData(secao, orientacao, papel);
    if (papel == Qt::DisplayRole)
        return tr(colunas[secao].titulo);
    if (papel == Qt::TextAlignmentRole && colunas[secao].peso)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

} // namespace korva::station
