#include "TF_PesquisaGlobal2.h"

#include "ModeloConsulta.h"

static korva::PesquisaPorCampo::Forma forma2()
{
    return { QStringLiteral("&Pesquisar"),
        { QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("="),
            QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
            QStringLiteral("<>") },
        false };
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget *parent)
    : korva::PesquisaPorCampo(forma2(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal2"));
}

QVariant TF_PesquisaGlobal2::Open(
    const QString &sql, int resultField, pgStyle style, int defaultOperator, int defaultField)
{
    preparar(sql, resultField, QString(), style, defaultOperator, defaultField);
    QVariant resultado;
    if (exec() == QDialog::Accepted)
        resultado = valorResultado();
    Query->fechar();
    return resultado;
}
