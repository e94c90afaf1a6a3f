#include "TF_PesquisaGlobal5Report.h"

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowTitle(QStringLiteral("Pesquisa "));
}
