#include "ModeloConsulta.h"

#include "Query.h"

#include <QDateTime>
#include <QSqlRecord>

namespace korva {

ModeloConsulta::ModeloConsulta(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void ModeloConsulta::bind(const QString &nome, const QVariant &valor)
{
    for (auto &parametro : parametros) {
        if (parametro.first == nome) {
            parametro.second = valor;
            return;
        }
    }
    parametros.append({ nome, valor });
}

void ModeloConsulta::abrir()
{
    db::Query query;
    for (const QString &linha : std::as_const(SQL))
        query << linha;
    for (const auto &[nome, valor] : std::as_const(parametros))
        query.bind(nome, valor);
    query.exec();

    const QSqlRecord registro = query.record();
    QStringList colunas;
    for (int i = 0; i < registro.count(); ++i)
        colunas.append(registro.fieldName(i));
    QList<bool> datas;
    for (const QString &coluna : std::as_const(colunas))
        datas.append(colunasData.contains(coluna, Qt::CaseInsensitive));
    QList<QList<QVariant>> linhas;
    while (query.next()) {
        QList<QVariant> linha;
        linha.reserve(colunas.size());
        for (int i = 0; i < colunas.size(); ++i) {
            const QVariant v = query.value(i);
            linha.append(datas.at(i) && !v.isNull() ? QVariant(db::Query::toDateTime(v)) : v);
        }
        linhas.append(std::move(linha));
    }

    beginResetModel();
    m_colunas = std::move(colunas);
    m_linhas = std::move(linhas);
    m_ativo = true;
    mapearColunas();
    endResetModel();
}

void ModeloConsulta::fechar()
{
    beginResetModel();
    m_colunas.clear();
    m_linhas.clear();
    m_mapa.clear();
    m_ativo = false;
    endResetModel();
}

int ModeloConsulta::indiceColuna(const QString &nome) const
{
    for (int i = 0; i < m_colunas.size(); ++i) {
        if (m_colunas.at(i).compare(nome, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QVariant ModeloConsulta::valor(int linha, int coluna) const
{
    if (linha < 0 || linha >= m_linhas.size() || coluna < 0 || coluna >= m_colunas.size())
        return {};
    return m_linhas.at(linha).at(coluna);
}

QVariant ModeloConsulta::valor(int linha, const QString &coluna) const
{
    return valor(linha, indiceColuna(coluna));
}

void ModeloConsulta::setValor(int linha, int coluna, const QVariant &valor)
{
    if (linha < 0 || linha >= m_linhas.size() || coluna < 0 || coluna >= m_colunas.size())
        return;
    m_linhas[linha][coluna] = valor;
    const int naGrade = colunaNaGrade(coluna);
    if (naGrade >= 0)
        emit dataChanged(index(linha, naGrade), index(linha, naGrade));
}

bool ModeloConsulta::marcada(int linha) const
{
    const int coluna = colunaMarcacao();
    return coluna >= 0 && valor(linha, coluna).toInt() == 1;
}

void ModeloConsulta::setColunasVisiveis(const QList<QPair<QString, QString>> &nomeETitulo)
{
    beginResetModel();
    m_visiveis = nomeETitulo;
    mapearColunas();
    endResetModel();
}

void ModeloConsulta::setTitulos(const QStringList &titulos)
{
    for (int i = 0; i < m_visiveis.size() && i < titulos.size(); ++i)
        m_visiveis[i].second = titulos.at(i);
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ModeloConsulta::mapearColunas()
{
    m_mapa.clear();
    if (m_visiveis.isEmpty()) {
        for (int i = 0; i < m_colunas.size(); ++i)
            m_mapa.append(i);
        return;
    }
    for (const auto &[nome, titulo] : std::as_const(m_visiveis)) {
        const int i = indiceColuna(nome);
        if (i >= 0)
            m_mapa.append(i);
    }
}

int ModeloConsulta::colunaDaGrade(int colunaGrade) const
{
    return m_mapa.value(colunaGrade, -1);
}

int ModeloConsulta::colunaNaGrade(int colunaResultado) const
{
    return int(m_mapa.indexOf(colunaResultado));
}

int ModeloConsulta::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_linhas.size());
}

int ModeloConsulta::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_mapa.size());
}

QString ModeloConsulta::texto(const QVariant &valor)
{
    if (valor.isNull())
        return {};
    switch (valor.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime momento = valor.toDateTime();
        return momento.time() == QTime(0, 0) ? momento.toString(QStringLiteral("dd/MM/yyyy"))
                                             : momento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return valor.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::Double:
        return QString::number(valor.toDouble(), 'g', 15);
    default:
        return valor.toString();
    }
}

QVariant ModeloConsulta::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const int coluna = colunaDaGrade(index.column());
    const QVariant v = valor(index.row(), coluna);
    const bool marcacao = coluna >= 0 && coluna == colunaMarcacao();
    switch (role) {
    case Qt::DisplayRole:
        return marcacao ? QVariant() : QVariant(texto(v));
    case Qt::EditRole:
        return v;
    case Qt::CheckStateRole:
        return marcacao ? QVariant(v.toInt() == 1 ? Qt::Checked : Qt::Unchecked) : QVariant();
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
        return estiloLinha ? estiloLinha(index.row(), role) : QVariant();
    default:
        return {};
    }
}

bool ModeloConsulta::setData(const QModelIndex &index, const QVariant &value, int role)
{
    const int coluna = colunaDaGrade(index.column());
    if (!index.isValid() || role != Qt::CheckStateRole || coluna < 0 || coluna != colunaMarcacao())
        return false;
    setValor(index.row(), coluna, value.toInt() == Qt::Checked ? 1 : 0);
    return true;
}

QVariant ModeloConsulta::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    const int coluna = colunaDaGrade(section);
    if (coluna < 0)
        return {};
    for (const auto &[nome, titulo] : m_visiveis) {
        if (nome.compare(m_colunas.at(coluna), Qt::CaseInsensitive) == 0)
            return titulo;
    }
    return m_colunas.at(coluna);
}

Qt::ItemFlags ModeloConsulta::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    const int coluna = colunaDaGrade(index.column());
    if (coluna >= 0 && coluna == colunaMarcacao())
        f |= Qt::ItemIsUserCheckable;
    return f;
}

} // namespace korva
