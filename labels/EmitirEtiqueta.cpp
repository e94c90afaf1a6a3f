// Rendering one label of a job: the layout's header, then the template or the classic path.

#include "TGeraEtiquetaTesteira.h"

#include "CommonRoutines.h"
#include "ParametrosSql.h"
#include "TParametrosEtiqueta.h"

namespace korva::labels {

bool TGeraEtiquetaTesteira::EmitirEtiqueta(bool secundaria)
{
    if (secundaria && qint64(etiqueta.idLayoutImpressaoSecundaria) <= 0)
        return true;
    const double id = secundaria ? etiqueta.idLayoutImpressaoSecundaria : etiqueta.idLayoutImpressao;
    const std::optional<CabecalhoLayout> layout = LerCabecalhoLayout(id, alias());
    if (!layout) {
        relatar(QStringLiteral("Verifique a existência do Layout Informado(") + textoId(id) + QStringLiteral(")!"), 20);
        throw AbortoEtiqueta();
    }
    return layout->novoLayout ? EmitirModelo(*layout) : EmitirClassico(*layout);
}

bool TGeraEtiquetaTesteira::EmitirModelo(const CabecalhoLayout &layout)
{
    bool impresso = false;
    try {
        const TParametrosEtiquetaList parametros
            = ParametrosModelo(etiqueta, { quantidadeEtiquetasInternas, alias() }, ParametrosDeclarados(layout.sql));
        impresso = parametros.ImprimirLayoutZPL(
            etiqueta.portaImpressora, etiqueta.sqlFixaImpressao, layout, layout.id, {}, alias());
    } catch (const std::exception &e) {
        const auto *erro = dynamic_cast<const Error *>(&e);
        relatar(messageOf(e), 20, erro ? erro->detail() : QString());
        impresso = false;
    }
    etiquetaImpressa = impresso;
    return impresso;
}

} // namespace korva::labels
