#include "TF_ProcessarContabilizacaoInconsistencia.h"

#include "CommonRoutines.h"
#include "ExceptionGuard.h"
#include "ModeloConsulta.h"
#include "TextosGrade.h"

#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using korva::ModeloConsulta;

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    resize(900, 480);

    B_Imprime = new QToolButton(ToolBar1);
    B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
    B_Imprime->setIcon(QIcon::fromTheme(QStringLiteral("document-print")));
    B_Imprime->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    ToolBar1->insertWidget(ToolBar1->actions().value(0), B_Imprime);
    connect(B_Imprime, &QToolButton::clicked, this,
        korva::guarded(this, &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick));

    Q_Inconsistencia = new ModeloConsulta(this);
    Q_Inconsistencia->setObjectName(QStringLiteral("Q_Inconsistencia"));
    Q_Inconsistencia->SQL = QStringList { QStringLiteral("select i.*,"),
        QStringLiteral("       substr(i.descricao_erro, 1, 250) descricao"),
        QStringLiteral("  from korva_fis.inconsistencia_contabilizacao i"),
        // Stations share the server: each user sees, and clears, only the inconsistencies of their own postings.
        QStringLiteral(" where i.usuario = usuario_banco()"), QStringLiteral("order by i.data,"),
        QStringLiteral("         i.especie") };
    Q_Inconsistencia->colunasData = QStringList { QStringLiteral("DATA") };
    Q_Inconsistencia->setColunasVisiveis(
        { { QStringLiteral("CODIGO_EMPRESA"), QString() }, { QStringLiteral("DATA"), QString() },
            { QStringLiteral("CHAVE"), QString() }, { QStringLiteral("ESPECIE"), QString() },
            { QStringLiteral("DOCUMENTO"), QString() }, { QStringLiteral("DESCRICAO"), QString() } });

    cxGrid1 = new QTableView(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    cxGrid1->setModel(Q_Inconsistencia);
    cxGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    cxGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGrid1->setAlternatingRowColors(true);
    cxGrid1->verticalHeader()->hide();
    cxGrid1->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    cxGrid1->horizontalHeader()->setStretchLastSection(true);
    cxGrid1->setWordWrap(false);
    korva::TextosGrade::mostrarSemDados(cxGrid1);
    corpo()->addWidget(cxGrid1, 1);

    rodapeTotal = new QLabel(this);
    rodapeTotal->setObjectName(QStringLiteral("rodapeTotal"));
    corpo()->addWidget(rodapeTotal);

    traduzir();
    FormCreate();
}

void TF_ProcessarContabilizacaoInconsistencia::traduzir()
{
    setWindowTitle(tr("Inconsistências Contábeis"));
    B_Imprime->setText(tr("&Imprime"));
    B_Imprime->setToolTip(tr("Imprimir o relatório"));
    Q_Inconsistencia->setTitulos(
        { tr("Empresa"), tr("Data"), tr("Chave"), tr("Espécie"), tr("Documento"), tr("Descrição") });
    mostrarTotal();
}

void TF_ProcessarContabilizacaoInconsistencia::changeEvent(QEvent *event)
{
    TF_Single_Form5::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

void TF_ProcessarContabilizacaoInconsistencia::mostrarTotal()
{
    rodapeTotal->setText(tr("Total:") + QLocale().toString(Q_Inconsistencia->linhas()));
}

void TF_ProcessarContabilizacaoInconsistencia::FormCreate()
{
    sEmpresaContabil = korva::db::NomeEmpresa(korva::db::EmpresaAtual().toDouble());
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const QString inicio = korva::db::DataServidor().toString(formato);
    sPeriodoContabil = inicio + tr(" a ") + korva::db::DataServidor().toString(formato);
}

bool TF_ProcessarContabilizacaoInconsistencia::reabrirConsulta()
{
    Q_Inconsistencia->fechar();
    Q_Inconsistencia->abrir();
    mostrarTotal();
    cxGrid1->resizeColumnsToContents();
    return Q_Inconsistencia->linhas() > 0;
}

void TF_ProcessarContabilizacaoInconsistencia::RelatorioBeforePrint(korva::RelatorioInconsistencias &relatorio) const
{
    relatorio.pplbEmpresa = sEmpresaContabil;
    relatorio.pplbPeriodo = sPeriodoContabil;
}

korva::RelatorioInconsistencias TF_ProcessarContabilizacaoInconsistencia::Relatorio() const
{
    korva::RelatorioInconsistencias relatorio;
    const ModeloConsulta &q = *Q_Inconsistencia;
    for (int l = 0; l < q.linhas(); ++l) {
        relatorio.linhas.append({ ModeloConsulta::texto(q.valor(l, QStringLiteral("CODIGO_EMPRESA"))),
            ModeloConsulta::texto(q.valor(l, QStringLiteral("ESPECIE"))),
            ModeloConsulta::texto(q.valor(l, QStringLiteral("DOCUMENTO"))),
            ModeloConsulta::texto(q.valor(l, QStringLiteral("DESCRICAO_ERRO"))),
            ModeloConsulta::texto(q.valor(l, QStringLiteral("DATA"))),
            ModeloConsulta::texto(q.valor(l, QStringLiteral("CHAVE"))) });
    }
    RelatorioBeforePrint(relatorio);
    return relatorio;
}

void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    korva::RelatorioInconsistencias relatorio = Relatorio();
    relatorio.imprimirComDialogo(this);
}
