/*
 * Prints error labels. DadosImpressaoErro collects the printer port, the line's error layout and
 * the station name from two records. EtiquetaErro turns them into a spool label job, and
 * ImpressaoErro creates that job, waits on it and reduces every outcome to a bool.
 */
#include "ImpressaoErro.h"

#include "AguardarEtiqueta.h"
#include "CommonRoutines.h"
#include "MensagemEtiqueta.h"
#include "TGeraEtiquetaTesteira.h"

namespace korva::station {

DadosImpressaoErro DadosImpressaoErro::de(
    const QSqlRecord &linhaProducao, const QSqlRecord &parametrosProducao, const QString &nomeEstacao)
{
    DadosImpressaoErro dados;
    // A missing column gives an empty port; EtiquetaErro trims the port and passes it on as it is.
    dados.portaImpressora = parametrosProducao.value(QStringLiteral("PORTA_IMPRESSORA_1")).toString();
    dados.idLayoutPreEtqErro = linhaProducao.value(QStringLiteral("ID_LAYOUT_PRE_ETQ_ERRO")).toDouble();
    dados.nomeEstacao = nomeEstacao;
    return dados;
}

labels::TEtiqueta EtiquetaErro(
    const DadosImpressaoErro &dados, int quantidade, const QString &numeroCaixa, double idioma)
{
    labels::TEtiqueta etq;
    etq.imprimeTesteira = true;
    etq.portaImpressora = dados.portaImpressora.trimmed();
    etq.idLayoutImpressao = dados.idLayoutPreEtqErro;
    etq.idLayoutImpressaoSecundaria = 0;
    etq.codigoEmpresa = db::EmpresaAtual();
    etq.idIdioma = idioma != 0 ? idioma : 14.0;
    etq.qtdEtiquetas = quantidade;
    etq.usaSpoolImpressora = true;
    etq.numeroCaixa = numeroCaixa;
    etq.dataBaseName = QStringLiteral("data_base");
    etq.nomeTerminal = dados.nomeEstacao;
    return etq;
}

bool ImpressaoErro(const DadosImpressaoErro &dados, int quantidade, const QString &numeroCaixa, double idioma)
{
    try {
        const auto conclusao
            = labels::TGeraEtiquetaTesteira::CriarEtq(EtiquetaErro(dados, quantidade, numeroCaixa, idioma));
        // Any non-empty reason, a timeout included, counts as not printed, and the reason itself
        // is dropped here.
        return AguardarEtiqueta(*conclusao).isEmpty();
    } catch (const std::exception &e) {
        // Unlike GravaCaixa, a thrown error is only logged and returned as false; no box error is
        // set.
        qCWarning(lcLabels) << "error label not printed:" << e.what();
        return false;
    }
}

} // namespace korva::station
