// The template path of a label: the layout's data SQL run with the job's parameters, each row through the template
// of the printer's resolution, one send per row.

#include "TParametrosEtiqueta.h"

#include "CommonRoutines.h"
#include "ConsultaSomenteLeitura.h"
#include "Error.h"
#include "EtiquetaEnviada.h"
#include "LayoutEtiqueta.h"
#include "ModeloZPL.h"
#include "Query.h"
#include "SaidaImpressora.h"
#include "Timeouts.h"

namespace korva::labels {

bool TParametrosEtiquetaList::ImprimirLayoutZPL(const QString &portaImpressora, const QString &sqlFixa, double idLayout,
    const QString &resolucao, const QString &alias) const
{
    return ImprimirLayoutZPL(portaImpressora, sqlFixa, LerCabecalhoLayout(idLayout, alias), idLayout, resolucao, alias);
}

bool TParametrosEtiquetaList::ImprimirLayoutZPL(const QString &portaImpressora, const QString &sqlFixa,
    const std::optional<CabecalhoLayout> &layout, double idLayout, const QString &resolucao, const QString &alias) const
{
    const QString codigo = resolucao.trimmed().isEmpty() ? ResolucaoImpressora(alias) : resolucao.trimmed();
    const QString id = textoId(idLayout);
    if (!layout || !layout->novoLayout)
        throw Error(
            QStringLiteral("Layout Etiqueta (") + id + QStringLiteral(") não localizado. Por favor verifique."));
    if (layout->sql.trimmed().isEmpty())
        throw Error(QStringLiteral("O campo Comando SQL do Layout Etiqueta (") + id
            + QStringLiteral(") está vazio. Por favor verifique."));
    const QString modelo = ModeloDaResolucao(*layout, codigo);
    if (modelo.trimmed().isEmpty()) {
        const QString dpi = codigo == QLatin1String("1") ? QStringLiteral("203")
            : codigo == QLatin1String("2")               ? QStringLiteral("300")
                                                         : QStringLiteral("600");
        throw Error(QStringLiteral("O campo Código ZPL ") + dpi + QStringLiteral(" dpi do Layout Etiqueta (") + id
            + QStringLiteral(") está vazio. Por favor verifique."));
    }
    const QString sqlDados = sqlFixa.trimmed().isEmpty() ? layout->sql : sqlFixa;

    // Every row is read before the first send: the use-date statement between sends shares the connection, and
    // the data statement's unit of work is read-only.
    db::ConsultaSomenteLeitura dados(
        ComandoDadosLayout(sqlDados, idLayout), db::Timeouts::current().layoutSqlMs, alias);
    VerificarVincular(dados.query(), sqlDados, idLayout);
    dados.exec();
    QList<QList<QPair<QString, QVariant>>> linhas;
    QStringList nomes;
    while (dados.proxima()) {
        if (nomes.isEmpty())
            nomes = NomesColunas(dados.query().record());
        QList<QPair<QString, QVariant>> colunas;
        for (int i = 0; i < nomes.size(); ++i)
            colunas.append({ nomes.at(i), dados.query().value(i) });
        linhas.append(colunas);
    }
    dados.encerrar();
    for (const auto &colunas : std::as_const(linhas)) {
        const QString texto = PreencherModelo(modelo, colunas);
        EnviarTextoPorta(texto, portaImpressora);
        avisarEtiquetaEnviada({ texto, dpmmDoCodigoResolucao(codigo) });
        db::SetarDataUtilizacaoLayout(alias, idLayout);
    }
    return true;
}

} // namespace korva::labels
