#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "Query.h"

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
}

bool TF_ProcessarContabilizacaoInconsistencia::reabrirConsulta()
{
    korva::db::Query query;
    query << "SELECT COUNT(*) AS total FROM korva_fis.inconsistencia_contabilizacao";
    query.exec();
    return query.next() && query.value(0).toInt() > 0;
}
