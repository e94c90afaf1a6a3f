#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QSqlRecord>

#include <optional>

namespace korva::station {

// Colours of the grid's error rows, also shown in the window's legend.
inline const QColor corErroGeral = QColor(0xFF, 0x75, 0x75);
inline const QColor corCaixaUtilizada = QColor(0xFF, 0xFF, 0x80);

// The background of a grid row by its message: a box already used, any other error code, or none.
std::optional<QColor> corDaMensagem(const QVariant &mensagem);

// The station grid: the day's boxes and errors of the line, read-only, a row per automatic-production row.
class ModeloProducao : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Coluna {
        Registro,
        Serial,
        Produto,
        Descricao,
        PesoBruto,
        Tara,
        PesoLiquido,
        Qtd,
        OP,
        Numero,
        Mensagem,
        QuantidadeColunas
    };

    using QAbstractTableModel::QAbstractTableModel;

    void definirLinhas(QList<QSqlRecord> linhas);
    const QSqlRecord &linha(int indice) const { return m_linhas.at(indice); }

    int rowCount(const QModelIndex &pai = {}) const override;
    int columnCount(const QModelIndex &pai = {}) const override;
    QVariant data(const QModelIndex &indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

private:
    QList<QSqlRecord> m_linhas;
};

} // namespace korva::station
