#include "TF_PesquisaGlobal.h"

#include "Error.h"
#include "ExceptionGuard.h"
#include "ModeloConsulta.h"
#include "PesquisaSql.h"
#include "TF_MensagemPadrao.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcPesquisa, "korva.windows.search")

namespace {
const QString parametro = QStringLiteral("WordSearch");
}

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget *parent)
    : korva::PesquisaBase(QStringLiteral("&Pesquisar"), parent)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    RB_Conteudo = new QRadioButton(Panel_Pesquisa);
    RB_Conteudo->setObjectName(QStringLiteral("RB_Conteudo"));
    RB_Conteudo->setChecked(true);
    RB_Iniciado = new QRadioButton(Panel_Pesquisa);
    RB_Iniciado->setObjectName(QStringLiteral("RB_Iniciado"));
    RB_Finalizado = new QRadioButton(Panel_Pesquisa);
    RB_Finalizado->setObjectName(QStringLiteral("RB_Finalizado"));
    auto *linha = new QHBoxLayout;
    linha->addWidget(E_Pesquisa, 1);
    linha->addWidget(RB_Conteudo);
    linha->addWidget(RB_Iniciado);
    linha->addWidget(RB_Finalizado);
    painel()->addLayout(linha);
    traduzir();
}

void TF_PesquisaGlobal::traduzir()
{
    RB_Conteudo->setText(tr("Conteúdo"));
    RB_Iniciado->setText(tr("Iniciado por"));
    RB_Finalizado->setText(tr("Finalizado por"));
}

void TF_PesquisaGlobal::changeEvent(QEvent *event)
{
    korva::PesquisaBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

QVariant TF_PesquisaGlobal::Open()
{
    Results.clear();
    QVariant resultado;
    if (exec() == QDialog::Accepted) {
        const int linha = linhaAtual();
        if (linha >= 0) {
            for (int c = 0; c < Query->colunas().size(); ++c)
                Results.append(Query->valor(linha, c));
            resultado = Results.value(ResultField - 1);
        }
    }
    Query->fechar();
    return resultado;
}

void TF_PesquisaGlobal::showEvent(QShowEvent *event)
{
    korva::PesquisaBase::showEvent(event);
    korva::guard(this, [this] { FormShow(); });
}

void TF_PesquisaGlobal::FormShow()
{
    E_Pesquisa->clear();
    Panel_Pesquisa->setVisible(WordSearch);
    Pesquisar1->setEnabled(WordSearch);
    preencherParametro();
    abrirConsulta();
    if (WordSearch)
        focarPesquisa();
    else
        focarGrade();
}

QString TF_PesquisaGlobal::valorWordSearch() const
{
    const QString texto = E_Pesquisa->text().trimmed().toUpper();
    if (RB_Iniciado->isChecked())
        return texto + QLatin1Char('%');
    if (RB_Finalizado->isChecked())
        return QLatin1Char('%') + texto;
    return QLatin1Char('%') + texto + QLatin1Char('%');
}

// Only a statement that uses the parameter gets it: a value for a name the statement lacks is refused.
void TF_PesquisaGlobal::preencherParametro()
{
    Query->parametros.removeIf([](const auto &p) { return p.first == parametro; });
    if (Query->SQL.join(QLatin1Char('\n')).contains(QLatin1Char(':') + parametro))
        Query->bind(parametro, valorWordSearch());
}

void TF_PesquisaGlobal::pesquisar()
{
    preencherParametro();
    abrirConsulta();
}

void TF_PesquisaGlobal::ordenarPor(int coluna)
{
    if (coluna < 0)
        return;
    const QStringList anterior = Query->SQL;
    const QString quotada = korva::PesquisaSql::colunaVerificada(Query->colunas().value(coluna), Query->colunas());
    Query->SQL = QStringList { korva::PesquisaSql::ordenarPorTitulo(anterior.join(QLatin1Char('\n')), quotada) };
    try {
        abrirConsulta();
    } catch (const std::exception &falha) {
        qCWarning(lcPesquisa).noquote() << "sort failed:" << korva::messageOf(falha);
        ExibirMensagem(tr("Erro no filtro!"));
        Query->SQL = anterior;
        abrirConsulta();
    }
}
