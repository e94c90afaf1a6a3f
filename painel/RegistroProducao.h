#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace korva::painel {

// One box outcome of a line as the page reads it: a production row, with its box when one was recorded.
struct RegistroProducao
{
    qint64 id = 0;
    qint64 linha = 0;
    QDateTime quando;
    // The row's text: "Gerado Lote Entrada" for a recorded box, the catalogue text of the refusal otherwise.
    QString mensagem;
    // 0 for a recorded box; the catalogue code of a refusal (9999 for a broken cycle).
    int codigo = 0;
    bool gravada = false;
    QString numeroCaixa;
    QString codigoProduto;
    QString produto;
    double peso = 0;
    QVariant ordem;
};

} // namespace korva::painel
