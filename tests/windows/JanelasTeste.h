#pragma once

#include "Query.h"

#include <QApplication>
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

// Calls fn with the modal window of type T as soon as one is open (fn closes it). Gives up after timeoutMs.
template<typename T>
void quandoModal(std::function<void(T *)> fn, int timeoutMs = 10000)
{
    QTimer::singleShot(10, [fn, timeoutMs] {
        if (auto *janela = qobject_cast<T *>(QApplication::activeModalWidget())) {
            fn(janela);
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
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), arquivo, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(30000))
        return {};
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

} // namespace korva::test
