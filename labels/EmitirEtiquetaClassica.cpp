// The classic path of a label: a layout described record by record and field by field. Only the layout's own data
// statement runs on the database; every field is rendered here by the original server's format models (see
// MontarColunaCampo), so a stored layout prints the same bytes on either engine and no layout content ever becomes
// part of a statement.

#include "TGeraEtiquetaTesteira.h"

#include "ArquivoImpressao.h"
#include "ColunasDados.h"
#include "CommonRoutines.h"
#include "ConsultaSomenteLeitura.h"
#include "EtiquetaEnviada.h"
#include "LayoutEtiqueta.h"
#include "LinhasEtiqueta.h"
#include "MensagemEtiqueta.h"
#include "ParametrosSql.h"
#include "Query.h"
#include "SaidaImpressora.h"
#include "TParametrosEtiqueta.h"
#include "Timeouts.h"
#include "ValorComoTexto.h"

#include <optional>

namespace korva::labels {

namespace {

// What rendering gave: the print file's lines are already written; a label with a "U" field is one direct text.
struct Renderizacao
{
    bool semLinhas = false;
    bool direta = false;
    QString textoDireto;
    // The data statement's parameters with their values, for the operator's message when no row came.
    QList<QPair<QString, QVariant>> parametros;
};

QString mensagemSemLinhas(double id, const QList<QPair<QString, QVariant>> &parametros)
{
    QString mensagem = QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (") + textoId(id)
        + QStringLiteral(") ! Parametros: ");
    for (const auto &[nome, valor] : parametros)
        mensagem += nome + QStringLiteral(" = ") + valorComoTexto(valor) + QLatin1Char('\r');
    return mensagem + QStringLiteral("Total parametros: ") + QString::number(parametros.size());
}

// The data statement with the job's parameters, its rows through the layout's fields, the print file's lines.
Renderizacao renderizar(
    const TEtiqueta &etiqueta, const CabecalhoLayout &layout, const QString &alias, ArquivoImpressao &arquivo)
{
    Renderizacao resultado;
    const QString sqlDados = etiqueta.sqlFixaImpressao.trimmed().isEmpty() ? layout.sql : etiqueta.sqlFixaImpressao;
    const TParametrosEtiquetaList parametros = ParametrosClassico(etiqueta, ParametrosDeclarados(sqlDados), alias);
    // The fields are read first: the data statement runs alone in a read-only unit of work.
    const QList<CampoLayout> campos = LerCamposLayout(layout.id, alias);
    db::ConsultaSomenteLeitura dados(
        ComandoDadosLayout(sqlDados, layout.id), db::Timeouts::current().layoutSqlMs, alias);
    // A parameter the job does not offer classic layouts fails the label rather than selecting with NULL.
    resultado.parametros = parametros.VerificarVincular(dados.query(), sqlDados, layout.id);
    dados.exec();
    const ColunasEtiqueta colunas(campos, ColunasDados::daConsulta(dados.query()));

    // Every row is rendered before anything is written: a value a format model refuses fails the whole label.
    QList<QList<CelulaEtiqueta>> linhas;
    while (dados.proxima())
        linhas.append(colunas.linha(dados.query().record()));
    dados.encerrar();
    if (linhas.isEmpty()) {
        resultado.semLinhas = true;
        return resultado;
    }
    resultado.direta = colunas.impressaoDireta();
    for (const QList<CelulaEtiqueta> &linha : std::as_const(linhas)) {
        if (resultado.direta) {
            resultado.textoDireto += textoDireto(linha);
            continue;
        }
        const QStringList textos = linhasArquivo(linha);
        for (const QString &texto : textos)
            arquivo.escreverLinha(texto);
    }
    arquivo.fechar();
    return resultado;
}

// The density of the station's label printer; 8 dots per millimetre when its resolution cannot be read, as the
// picture must never fail a label already printed.
int dpmmDaEstacao(const QString &alias)
{
    try {
        return dpmmDoCodigoResolucao(ResolucaoImpressora(alias));
    } catch (const std::exception &) {
        return 8;
    }
}

} // namespace

bool TGeraEtiquetaTesteira::EmitirClassico(const CabecalhoLayout &layout)
{
    std::optional<ArquivoImpressao> arquivo;
    bool renderizada = false;
    bool semLinhas = false;
    bool impresso = false;
    try {
        arquivo.emplace(etiqueta.numeroCaixa);
        if (layout.ativo == 0) {
            relatar(QStringLiteral("O Layout Informado(") + textoId(layout.id)
                    + QStringLiteral(") encontra-se inativo! Por favor, verifique!"),
                20);
            throw Error(QStringLiteral("Operação cancelada."));
        }
        const Renderizacao renderizacao = renderizar(etiqueta, layout, alias(), *arquivo);
        if (renderizacao.semLinhas) {
            semLinhas = true;
            const QString mensagem = mensagemSemLinhas(layout.id, renderizacao.parametros);
            CancelarImpressao(QStringLiteral("02-") + mensagem);
            relatar(mensagem, 20);
        } else {
            renderizada = true;
            Impressaodll = renderizacao.direta;
            impresso = true;
            if (Impressaodll) {
                // A direct text that does not reach the printer leaves the label unprinted, without a message
                // and with the box still registered.
                try {
                    EnviarTextoPorta(renderizacao.textoDireto, etiqueta.portaImpressora, true);
                } catch (const std::exception &e) {
                    qCWarning(lcLabels).noquote() << "classic label not sent:" << messageOf(e);
                    impresso = false;
                }
                if (impresso && haOuvinteEtiqueta())
                    avisarEtiquetaEnviada({ renderizacao.textoDireto, dpmmDaEstacao(alias()) });
            }
        }
    } catch (const std::exception &e) {
        const auto *erro = dynamic_cast<const Error *>(&e);
        const QString mensagem = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r")
            + textoId(layout.id) + QStringLiteral(" - ") + layout.descricao + QStringLiteral("!\r\r") + messageOf(e);
        relatar(mensagem, 9, erro ? erro->detail() : QString());
        CancelarImpressao(QStringLiteral("03-") + mensagem);
        renderizada = false;
        impresso = false;
    }

    if (qint64(layout.id) != 0)
        db::SetarDataUtilizacaoLayout(alias(), layout.id);
    if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta.cracha.trimmed().isEmpty())
        m_etapas->AtualizarRegistroAbate(*this);

    if (renderizada && !Impressaodll) {
        impresso = etiqueta.usaSpoolImpressora ? EnviarArquivoSpool(arquivo->caminho()) == 0
                                               : !EnviarArquivoPorta(arquivo->caminho(), etiqueta.portaImpressora);
        if (!impresso)
            CancelarImpressao(QStringLiteral("04-Falha na impressão"));
    }

    arquivo.reset();
    Impressaodll = false;
    if (semLinhas)
        return false;
    etiquetaImpressa = impresso;
    return impresso;
}

} // namespace korva::labels
