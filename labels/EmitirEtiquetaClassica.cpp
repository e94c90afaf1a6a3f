// The classic path of a label (a layout described field by field). Its rendering, the print file and the format
// models come with the classic layouts; until then every classic label fails the way a broken classic layout does.

#include "TGeraEtiquetaTesteira.h"

#include "CommonRoutines.h"
#include "TParametrosEtiqueta.h"

namespace korva::labels {

namespace {

[[noreturn]] void renderizarClassico(TGeraEtiquetaTesteira &, const CabecalhoLayout &)
{
    throw Error(QStringLiteral("classic layouts not available yet"));
}

} // namespace

bool TGeraEtiquetaTesteira::EmitirClassico(const CabecalhoLayout &layout)
{
    try {
        renderizarClassico(*this, layout);
    } catch (const std::exception &e) {
        const QString mensagem = QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r")
            + textoId(layout.id) + QStringLiteral(" - ") + layout.descricao + QStringLiteral("!\r\r") + messageOf(e);
        relatar(mensagem, 9);
        CancelarImpressao(QStringLiteral("03-") + mensagem);
    }
    if (qint64(layout.id) != 0)
        db::SetarDataUtilizacaoLayout(alias(), layout.id);
    if (etiqueta.setaImpressaoClassificacaoFinalRastreabilidade && !etiqueta.cracha.trimmed().isEmpty())
        m_etapas->AtualizarRegistroAbate(*this);
    Impressaodll = false;
    etiquetaImpressa = false;
    return false;
}

} // namespace korva::labels
