#include "TF_PesquisaGlobal5.h"

#include "ModeloConsulta.h"

static korva::PesquisaPorCampo::Forma forma5()
{
    return { QStringLiteral("&Localizar"),
        { QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"), QStringLiteral("="),
            QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
            QStringLiteral("<>") },
        true };
}

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget *parent)
    : korva::PesquisaPorCampo(forma5(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5"));
}

QVariant TF_PesquisaGlobal5::Open(
    const QString &sql, int resultField, const QString &ordem, pgStyle style, int defaultOperator, int defaultField)
{
    preparar(sql, resultField, ordem, style, defaultOperator, defaultField);
    QVariant resultado;
    if (exec() == QDialog::Accepted)
        resultado = valorResultado();
    Query->fechar();
    return resultado;
}
