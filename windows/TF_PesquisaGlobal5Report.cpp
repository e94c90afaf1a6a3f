#include "TF_PesquisaGlobal5Report.h"

#include "Dialect.h"
#include "ExceptionGuard.h"
#include "ModeloConsulta.h"
#include "TF_MensagemPadrao.h"
#include "TextosGrade.h"

#include <QAction>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using korva::ModeloConsulta;

namespace {
korva::PesquisaPorCampo::Forma forma()
{
    return { QStringLiteral("&Localizar"),
        { QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"), QStringLiteral("="),
            QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="),
            QStringLiteral("<>") },
        true, QStringLiteral("SELECT T.*  FROM ("), QStringLiteral(") T ") };
}

const QColor azulSelecao(0x0A, 0x24, 0x6A); // 6956042 as the plant's other systems write it
constexpr int maximoColunas = 10;
} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget *parent)
    : korva::PesquisaPorCampo(forma(), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));

    auto botao = [this](const QString &nome) {
        auto *b = new QToolButton(ToolBar1);
        b->setObjectName(nome);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar1->addWidget(b)->setVisible(false);
        return b;
    };
    B_SelecionarTodos = botao(QStringLiteral("B_SelecionarTodos"));
    B_DesmarcarTodos = botao(QStringLiteral("B_DesmarcarTodos"));
    B_InverterSelecao = botao(QStringLiteral("B_InverterSelecao"));
    connect(B_SelecionarTodos, &QToolButton::clicked, this,
        korva::guarded(this, &TF_PesquisaGlobal5Report::B_SelecionarTodosClick));
    connect(B_DesmarcarTodos, &QToolButton::clicked, this,
        korva::guarded(this, &TF_PesquisaGlobal5Report::B_DesmarcarTodosClick));
    connect(B_InverterSelecao, &QToolButton::clicked, this,
        korva::guarded(this, &TF_PesquisaGlobal5Report::B_InverterSelecaoClick));

    CK_Ativos = new QCheckBox(Panel_Pesquisa);
    CK_Ativos->setObjectName(QStringLiteral("CK_Ativos"));
    CK_Inativos = new QCheckBox(Panel_Pesquisa);
    CK_Inativos->setObjectName(QStringLiteral("CK_Inativos"));
    auto *situacao = new QHBoxLayout;
    situacao->addWidget(CK_Ativos);
    situacao->addWidget(CK_Inativos);
    situacao->addStretch();
    painel()->addLayout(situacao);

    Grid->setStyleSheet(QStringLiteral("QTableView { selection-background-color: %1; selection-color: white; }")
                            .arg(azulSelecao.name()));
    Grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Query->estiloLinha = [this](int linha, int role) { return estilo(linha, role); };
    Grid->horizontalHeader()->setSortIndicatorShown(false);
    korva::TextosGrade::mostrarSemDados(Grid);

    // A double click chooses the row; with several rows to choose it also marks it.
    disconnect(Grid, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &indice) {
        korva::guard(this, [&] {
            const int coluna = Query->colunaMarcacao();
            if (parametrosPesquisa.utilizaMultiplasSelecao && coluna >= 0 && indice.isValid())
                Query->setValor(proxy()->mapToSource(indice).row(), coluna, 1);
            GridDblClick();
        });
    });
    resetarParametros();
    traduzir();
}

void TF_PesquisaGlobal5Report::traduzir()
{
    B_SelecionarTodos->setText(tr("Selecionar Todos"));
    B_DesmarcarTodos->setText(tr("Desmarcar Todos"));
    B_InverterSelecao->setText(tr("Inverter Seleção"));
    CK_Ativos->setText(tr("Ativos"));
    CK_Inativos->setText(tr("Inativos"));
}

void TF_PesquisaGlobal5Report::changeEvent(QEvent *event)
{
    korva::PesquisaPorCampo::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

void TF_PesquisaGlobal5Report::resetarParametros()
{
    parametrosPesquisa = TParametrosPesquisa();
}

void TF_PesquisaGlobal5Report::prepararParametros()
{
    const TParametrosPesquisa &p = parametrosPesquisa;
    Query->setColunaMarcacao(p.utilizaMultiplasSelecao ? QStringLiteral("SEL") : QString());
    m_colunaOrdenada = -1;
    proxy()->sort(-1);
    preparar(p.Sql, p.ResultField.toInt(), QString(), p.Style, p.DefaultOperator.toInt(), p.DefaultField.toInt());

    // The active column: the one named, or ATIVO when the statement names it; as this database spells it.
    m_colunaAtivo.clear();
    const QString nome = !p.nomeCampoAtivo.isEmpty()
        ? p.nomeCampoAtivo
        : (p.Sql.contains(QLatin1String("ATIVO"), Qt::CaseSensitive) ? QStringLiteral("ATIVO") : QString());
    if (!nome.isEmpty()) {
        const int coluna = Query->indiceColuna(nome);
        if (coluna >= 0)
            m_colunaAtivo = Query->colunas().at(coluna);
        else if (!p.nomeCampoAtivo.isEmpty())
            korva::PesquisaSql::colunaVerificada(nome, Query->colunas()); // reports the missing column
    }
    const bool situacao = !m_colunaAtivo.isEmpty() && !p.EscondeCheckAtivoInativo;
    CK_Ativos->setVisible(situacao);
    CK_Inativos->setVisible(situacao);
    CK_Ativos->setChecked(true);
    CK_Inativos->setChecked(false);

    const bool multipla = p.utilizaMultiplasSelecao;
    for (QToolButton *b : { B_SelecionarTodos, B_DesmarcarTodos, B_InverterSelecao }) {
        for (QAction *a : ToolBar1->actions()) {
            if (ToolBar1->widgetForAction(a) == b)
                a->setVisible(multipla);
        }
    }

    // Up to ten columns of the statement in the grid, behind the check column.
    const int primeira = multipla && Query->colunaMarcacao() == 0 ? 1 : 0;
    for (int c = 0; c < Query->columnCount(); ++c) {
        if (c >= primeira + maximoColunas)
            Grid->setColumnHidden(c, true);
    }
    QHeaderView *cabecalho = Grid->horizontalHeader();
    const int visiveis = qMin(int(Query->columnCount()) - primeira, maximoColunas);
    cabecalho->setSectionResizeMode(visiveis > 3 ? QHeaderView::Interactive : QHeaderView::Stretch);
    if (primeira == 1)
        cabecalho->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    if (visiveis > 3)
        Grid->resizeColumnsToContents();
}

QStringList TF_PesquisaGlobal5Report::Open()
{
    QStringList resultado;
    try {
        prepararParametros();
        if (exec() == QDialog::Accepted)
            resultado = resultadoEscolhido();
    } catch (const std::exception &falha) {
        Query->fechar();
        resetarParametros();
        korva::handleException(this, falha);
        return {};
    }
    Query->fechar();
    resetarParametros();
    return resultado;
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent *event)
{
    korva::PesquisaPorCampo::showEvent(event);
    // The list is searched once when the window shows (with the active filter), after the window is up, since a
    // single row found closes it again.
    QTimer::singleShot(0, this, [this] { korva::guard(this, [this] { pesquisar(); }); });
}

bool TF_PesquisaGlobal5Report::condicoesExtras(QStringList &condicoes)
{
    if (m_colunaAtivo.isEmpty())
        return true;
    const bool ativos = CK_Ativos->isChecked();
    const bool inativos = CK_Inativos->isChecked();
    if (!ativos && !inativos) {
        ExibirMensagem(tr("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        return false;
    }
    const QString coluna = korva::PesquisaSql::colunaVerificada(m_colunaAtivo, Query->colunas());
    if (ativos && !inativos)
        condicoes.append(coluna + QStringLiteral(" = 1"));
    else if (inativos && !ativos)
        condicoes.append(coluna + QStringLiteral(" = 0"));
    return true;
}

// The grid sorts what it holds, as the grid kit does: marks stay; a second click on a title reverses.
void TF_PesquisaGlobal5Report::ordenarPor(int coluna)
{
    const int naGrade = Query->colunaNaGrade(coluna);
    if (naGrade < 0)
        return;
    m_ordem = (m_colunaOrdenada == naGrade && m_ordem == Qt::AscendingOrder) ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_colunaOrdenada = naGrade;
    const int linha = linhaAtual();
    proxy()->sort(naGrade, m_ordem);
    Grid->horizontalHeader()->setSortIndicator(naGrade, m_ordem);
    Grid->horizontalHeader()->setSortIndicatorShown(true);
    setLinhaAtual(linha);
}

void TF_PesquisaGlobal5Report::marcarTodos(int como)
{
    const int coluna = Query->colunaMarcacao();
    if (coluna < 0)
        return;
    const int linha = linhaAtual();
    for (int l = 0; l < Query->linhas(); ++l)
        Query->setValor(l, coluna, como >= 0 ? como : (Query->marcada(l) ? 0 : 1));
    setLinhaAtual(linha);
}

void TF_PesquisaGlobal5Report::B_SelecionarTodosClick()
{
    marcarTodos(1);
}

void TF_PesquisaGlobal5Report::B_DesmarcarTodosClick()
{
    marcarTodos(0);
}

void TF_PesquisaGlobal5Report::B_InverterSelecaoClick()
{
    marcarTodos(-1);
}

QVariant TF_PesquisaGlobal5Report::estilo(int linha, int role) const
{
    if (role != Qt::ForegroundRole || m_colunaAtivo.isEmpty())
        return {};
    const QVariant ativo = Query->valor(linha, m_colunaAtivo);
    return ativo.toInt() == 1 && !ativo.isNull() ? QVariant() : QVariant(QColor(Qt::red));
}

QStringList TF_PesquisaGlobal5Report::resultadoEscolhido() const
{
    QStringList textos;
    auto todas = [&](int linha) {
        for (int c = 0; c < Query->colunas().size(); ++c)
            textos.append(ModeloConsulta::texto(Query->valor(linha, c)));
    };
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        if (Query->linhas() == 1) {
            todas(0);
            return textos;
        }
        for (int l = 0; l < Query->linhas(); ++l) {
            if (Query->marcada(l))
                textos.append(ModeloConsulta::texto(Query->valor(l, ResultField)));
        }
        return textos;
    }
    const int linha = linhaAtual();
    if (linha >= 0)
        todas(linha);
    return textos;
}
