#include "PesquisaPorCampo.h"

#include "Dialect.h"
#include "ModeloConsulta.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace korva {

using namespace PesquisaSql;

namespace {
// The operators in words, as the windows list them; translated where the list shows them.
[[maybe_unused]] const char *const operadoresEmPalavras[] = { QT_TRANSLATE_NOOP("korva::PesquisaPorCampo", "Iniciado"),
    QT_TRANSLATE_NOOP("korva::PesquisaPorCampo", "Finalizado"),
    QT_TRANSLATE_NOOP("korva::PesquisaPorCampo", "Contendo") };
}

PesquisaPorCampo::PesquisaPorCampo(const Forma &forma, QWidget *parent)
    : PesquisaBase(forma.textoPesquisa, parent)
    , m_forma(forma)
{
    CB_Campo = new QComboBox(Panel_Pesquisa);
    CB_Campo->setObjectName(QStringLiteral("CB_Campo"));
    CB_Operador = new QComboBox(Panel_Pesquisa);
    CB_Operador->setObjectName(QStringLiteral("CB_Operador"));
    // The list shows each operator in the user's language; the search reads the operator behind it.
    for (const QString &operador : forma.operadores)
        CB_Operador->addItem(operador, operador);
    RB_Maiusculas = new QRadioButton(Panel_Pesquisa);
    RB_Maiusculas->setObjectName(QStringLiteral("RB_Maiusculas"));
    RB_Maiusculas->setChecked(true);
    RB_Minusculas = new QRadioButton(Panel_Pesquisa);
    RB_Minusculas->setObjectName(QStringLiteral("RB_Minusculas"));
    RB_Identico = new QRadioButton(Panel_Pesquisa);
    RB_Identico->setObjectName(QStringLiteral("RB_Identico"));

    auto *linha = new QHBoxLayout;
    m_rotuloCampo = new QLabel(Panel_Pesquisa);
    m_rotuloOperador = new QLabel(Panel_Pesquisa);
    linha->addWidget(m_rotuloCampo);
    linha->addWidget(CB_Campo, 1);
    linha->addWidget(m_rotuloOperador);
    linha->addWidget(CB_Operador);
    linha->addWidget(RB_Maiusculas);
    linha->addWidget(RB_Minusculas);
    linha->addWidget(RB_Identico);
    painel()->addLayout(linha);
    painel()->addWidget(E_Pesquisa);
    traduzir();
}

void PesquisaPorCampo::traduzir()
{
    m_rotuloCampo->setText(tr("Campo"));
    m_rotuloOperador->setText(tr("Operador"));
    RB_Maiusculas->setText(tr("&Maiúsculas"));
    RB_Minusculas->setText(tr("Mi&núsculas"));
    RB_Identico->setText(tr("&Idêntico"));
    for (int i = 0; i < CB_Operador->count(); ++i)
        CB_Operador->setItemText(i, tr(CB_Operador->itemData(i).toString().toUtf8().constData()));
}

void PesquisaPorCampo::changeEvent(QEvent *event)
{
    PesquisaBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        traduzir();
}

void PesquisaPorCampo::preparar(
    const QString &sql, int resultField, const QString &ordem, pgStyle style, int defaultOperator, int defaultField)
{
    ResultField = resultField;
    Style = style;
    E_Pesquisa->clear();
    Query->fechar();
    Query->parametros.clear();
    Query->SQL = envolver(sql, m_forma.abertura, m_forma.fechamento);
    abrirConsulta();
    if (!ordem.isEmpty()) {
        // The caller names the column as its own database spells it; the result says how this one does.
        const int coluna = Query->indiceColuna(ordem);
        Query->SQL
            = comOrdem(Query->SQL, db::Dialect::quotedIdentifier(coluna >= 0 ? Query->colunas().at(coluna) : ordem));
        abrirConsulta();
    }

    CB_Campo->clear();
    for (const QString &coluna : Query->colunas()) {
        if (coluna.toUpper() != QLatin1String("ROWID"))
            CB_Campo->addItem(coluna);
    }
    CB_Campo->setCurrentIndex(qBound(0, defaultField - 1, qMax(0, CB_Campo->count() - 1)));
    CB_Operador->setCurrentIndex(qBound(0, defaultOperator - 1, CB_Operador->count() - 1));
    RB_Maiusculas->setChecked(true);

    const bool palavra = style == pgWordSearch;
    WordSearch = palavra;
    Panel_Pesquisa->setVisible(palavra);
    Pesquisar1->setEnabled(palavra);
}

void PesquisaPorCampo::showEvent(QShowEvent *event)
{
    PesquisaBase::showEvent(event);
    if (Style == pgWordSearch)
        focarPesquisa();
    else
        focarGrade();
}

Caixa PesquisaPorCampo::caixa() const
{
    if (RB_Minusculas->isChecked())
        return Caixa::Minusculas;
    if (RB_Identico->isChecked())
        return Caixa::Identico;
    return Caixa::Maiusculas;
}

bool PesquisaPorCampo::condicoesExtras(QStringList &)
{
    return true;
}

void PesquisaPorCampo::pesquisar()
{
    QStringList condicoes;
    QList<QPair<QString, QVariant>> parametros;
    if (Style == pgWordSearch && !E_Pesquisa->text().trimmed().isEmpty()) {
        const Condicao c = condicao(CB_Campo->currentText(), Query->colunas(),
            operadorDe(CB_Operador->currentData().toString()), caixa(), E_Pesquisa->text());
        condicoes.append(c.texto);
        parametros.append({ parametroValor, c.valor });
    }
    if (!condicoesExtras(condicoes))
        return;
    Query->SQL = comCondicoes(Query->SQL, condicoes);
    Query->parametros = parametros;
    abrirConsulta();
    if (m_forma.escolheComUmaLinha && Query->linhas() == 1) {
        setLinhaAtual(0);
        B_OKClick();
    }
}

void PesquisaPorCampo::ordenarPor(int coluna)
{
    if (coluna < 0)
        return;
    Query->SQL = comOrdem(Query->SQL, colunaVerificada(Query->colunas().value(coluna), Query->colunas()));
    abrirConsulta();
}

QVariant PesquisaPorCampo::valorResultado() const
{
    const int linha = linhaAtual();
    return linha < 0 ? QVariant() : Query->valor(linha, ResultField - 1);
}

} // namespace korva
