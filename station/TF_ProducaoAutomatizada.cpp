#include "TF_ProducaoAutomatizada.h"

TF_ProducaoAutomatizada::TF_ProducaoAutomatizada(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_ProducaoAutomatizada"));
    setWindowTitle(QStringLiteral("Produção Automatizada"));
    resize(1137, 634);
}
