#pragma once

#include "CatalogoErros.h"
#include "LinhaProducao.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace korva::station {

// The box under processing: everything one cycle of the reading thread learns about it, grouped by the step
// that learns it. The cycle starts from a cleared value, so nothing of the previous box reaches this one.
struct DadosCaixa
{
    // Set by the first step that refuses the box; later steps run only while it is empty.
    ErroCaixa vERRO;

    // The reading and the box's identification.
    struct Leitura
    {
        // Read string as the box reading returned it.
        QString FRetorno;
        QString FCodigoProduto;
        QString FNumeroCaixa;
        QString FTemperatura;
        QString FTipoLinha;
        QString FPecas;
        QString FPeso;
        QString FSequencialProduto;
        // Net weight in kilograms taken by the station's own scale.
        double Peso_Gravar = 0;
        // Line of the box's pre-label; 0 until the box is identified.
        qint64 vLinhaProducao = 0;
        // That line's record, once read.
        std::optional<LinhaProducao> linha;
        // The box's line takes the production order from the pre-label (pre_etiqueta_id_tabela_pcp).
        int vEtiquetaOP = 0;
    } leitura;

    // The checks of the reading against its order.
    struct Verificacao
    {
        double vPesoPadraoReal = 0;
    } verificacao;

    // The production order, its dates and layout.
    struct Ordem
    {
        // Production order of the box, as text.
        QString numero_op;
        bool layout_padrao = true;
        QVariant data_producao;
        QVariant data_Validade;
        QVariant data_abate;
        double vIdProcesso = 0;
        double vEmpresa = 0;
        // The order's label language.
        double idioma = 0;
    } ordem;

    // Lot separation and sampling.
    struct Lote
    {
    } lote;

    // What recording the box wrote.
    struct Gravacao
    {
        // Id of the lot-entry row written this cycle; 0 until then.
        double vIdLoteEntrada = 0;
    } gravacao;

    // Whether a refused box gets an error label: its own line decides once known, else the run's line.
    int imprimeEtiquetaErro(int daExecucao) const
    {
        return leitura.linha ? leitura.linha->imprime_etiqueta_erro : daExecucao;
    }
};

} // namespace korva::station
