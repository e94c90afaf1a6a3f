#pragma once

#include "Query.h"
#include "TestPlant.h"

#include <QAbstractItemView>

#include <QApplication>
#include <QPointer>
#include <QProcess>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>

#include <functional>

// Small helpers the window tests share.
namespace korva::test {

// Runs one statement on "Data_Base" with named values.
inline void executar(const QString &sql, const QList<QPair<QString, QVariant>> &valores = {})
{
    db::Query query;
    query << sql;
    for (const auto &[nome, valor] : valores)
        query.bind(nome, valor);
    query.exec();
}

inline int contar(const QString &tabela)
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) AS n FROM ") + tabela).toInt();
}

// A fresh plant on the engine of the current test row, bound to "Data_Base".
inline std::unique_ptr<TestPlant> plantaLigada(int engine)
{
    auto plant = createPlant(db::Engine(engine));
    if (plant)
        plant->bindDataBase();
    return plant;
}

// What the grid shows in one column, top to bottom.
inline QStringList coluna(const QAbstractItemView *grade, int c)
{
    QStringList valores;
    const QAbstractItemModel *modelo = grade->model();
    for (int l = 0; l < modelo->rowCount(); ++l)
        valores << modelo->index(l, c).data().toString();
    return valores;
}

// Six products for the search windows: two inactive, one with a quote in its description.
inline void inserirProdutos()
{
    const struct
    {
        int seq;
        const char *codigo;
        const char *descricao;
        int ativo;
    } produtos[] = { { 1, "1001", "Pernil suíno congelado", 1 }, { 2, "1002", "Paleta suína resfriada", 1 },
        { 3, "1003", "Costela suína congelada", 0 }, { 4, "1004", "Pá d'água bovina", 1 },
        { 5, "1005", "Lombo suíno", 1 }, { 6, "2001", "Bacon em cubos", 0 } };
    for (const auto &p : produtos) {
        executar(QStringLiteral("INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, ativo) "
                                "VALUES (:seq, :codigo, :descricao, :ativo)"),
            { { QStringLiteral("seq"), p.seq }, { QStringLiteral("codigo"), QString::fromUtf8(p.codigo) },
                { QStringLiteral("descricao"), QString::fromUtf8(p.descricao) },
                { QStringLiteral("ativo"), p.ativo } });
    }
}

// Calls fn with the modal window of type T as soon as one is open and active (keys reach its shortcuts and focus
// only then, which takes a while on a busy machine). fn closes it; when a failed check returned from fn early, the
// window is closed here so that the test goes on to report it. Gives up after timeoutMs.
template <typename T> void quandoModal(std::function<void(T *)> fn, int timeoutMs = 10000)
{
    QTimer::singleShot(10, [fn, timeoutMs] {
        auto *janela = qobject_cast<T *>(QApplication::activeModalWidget());
        if (janela && (janela->isActiveWindow() || timeoutMs <= 0)) {
            QPointer<T> aberta(janela);
            fn(janela);
            if (aberta && aberta->isVisible())
                aberta->reject();
            return;
        }
        if (timeoutMs > 0)
            quandoModal<T>(fn, timeoutMs - 10);
    });
}

// The text of a PDF file, as pdftotext reads it.
inline QString textoPdf(const QString &arquivo)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), { QStringLiteral("-layout"), arquivo, QStringLiteral("-") });
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace korva::test
