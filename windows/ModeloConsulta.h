#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace korva {

// The rows of one select statement for a grid. The statement runs through korva::db::Query (its text from the
// program, its values bound) and the rows are kept here; marks made in the grid (a selection column) stay in
// this cache and are never written to the database.
class ModeloConsulta : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ModeloConsulta(QObject *parent = nullptr);

    // The statement, line by line, and its named values.
    QStringList SQL;
    QList<QPair<QString, QVariant>> parametros;
    void bind(const QString &nome, const QVariant &valor);
    // Columns read as dates whatever the engine returns for them (SQLite keeps them as text).
    QStringList colunasData;

    // Runs the statement and replaces the rows; throws korva::DatabaseError and then keeps the previous rows.
    void abrir();
    void fechar();
    bool ativo() const { return m_ativo; }

    // The result's columns as the database names them, and the index of one (case-insensitive), -1 when absent.
    QStringList colunas() const { return m_colunas; }
    int indiceColuna(const QString &nome) const;

    int linhas() const { return int(m_linhas.size()); }
    QVariant valor(int linha, int coluna) const;
    QVariant valor(int linha, const QString &coluna) const;
    void setValor(int linha, int coluna, const QVariant &valor);

    // Shows only these columns, in this order, under these titles (names absent from the result are skipped).
    void setColunasVisiveis(const QList<QPair<QString, QString>> &nomeETitulo);
    // New titles for those columns, in the same order (the language changed); rows and cursor stay.
    void setTitulos(const QStringList &titulos);
    // The result column behind a grid column.
    int colunaDaGrade(int colunaGrade) const;
    int colunaNaGrade(int colunaResultado) const;

    // A 0/1 column the grid shows as a check box the user can tick.
    void setColunaMarcacao(const QString &nome) { m_marcacao = nome; }
    int colunaMarcacao() const { return m_marcacao.isEmpty() ? -1 : indiceColuna(m_marcacao); }
    bool marcada(int linha) const;

    // Colours of a row (background and text roles), for windows that colour by a column.
    std::function<QVariant(int linha, int role)> estiloLinha;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // A value as the grid shows it: dates day first, everything else as text.
    static QString texto(const QVariant &valor);

private:
    void mapearColunas();

    QStringList m_colunas;
    QList<QList<QVariant>> m_linhas;
    QList<QPair<QString, QString>> m_visiveis;
    QList<int> m_mapa; // grid column -> result column
    QString m_marcacao;
    bool m_ativo = false;
};

} // namespace korva
