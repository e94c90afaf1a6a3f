#pragma once

#include "CatalogoErros.h"
#include "LinhaProducao.h"
#include "OrdemProducao.h"

#include <QDateTime>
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
        // Net weight in kilograms: the scale's, then the read string's, then without the tare.
        double Peso_Gravar = 0;
        // Line of the box's pre-label; 0 until the box is identified.
        qint64 vLinhaProducao = 0;
        // That line's record, once read.
        std::optional<LinhaProducao> linha;
        // The box's line takes the production order from the pre-label (pre_etiqueta_id_tabela_pcp).
        int vEtiquetaOP = 0;
        // The order written on the pre-label, 0 when none.
        qint64 vPreEtiquetaOP = 0;
        // "S" when the pre-label was a sample already collected: the box skips lot separation.
        QString vAmostraColetada;
        // Inspection-service number of the box's company, 0 when it has none.
        int codigoSIF = 0;
    } leitura;

    // The checks of the reading against its order.
    struct Verificacao
    {
        // The weighed net weight of a standard-weight product, and the range it must fall in.
        double vPesoPadraoReal = 0;
        double pesopadraoMinimo = 0;
        double pesopadraoMaximo = 0;
    } verificacao;

    // The production order, its dates, limits, tare and layout.
    struct Ordem
    {
        // Production order of the box, as text.
        QString numero_op;
        bool layout_padrao = true;
        QVariant data_producao;
        QVariant data_Validade;
        QVariant data_abate;
        QVariant data_impressa;
        // The production date as a date and time.
        QDateTime p_data;
        double vIdProcesso = 0;
        double vEmpresa = 0;
        // The order's label language, and the order item's.
        double idioma = 0;
        double idioma_padrao = 0;
        // The line's process type and the origin written with the box.
        QString Operacao;
        QString v_origem;
        QString Origem;
        // The production parameters of the box's company, and the server's clock when the box was resolved.
        ParametrosEmpresa parametros;
        QDateTime agora;
        double vIdTabelaPcP = -1;
        double generica = 0;
        bool data_etiqueta_informada_op = false;
        bool v_imprime_data_abate_reprocesso = false;
        bool DataProducaoDataAbate = false;
        bool utilizaControlePC = false;
        // The order the box belongs to and its details; empty until resolved.
        std::optional<OrdemProducao> ordemProducao;
        std::optional<DetalhesProduto> detalhes;
        QVariant parametro_lote;
        QVariant operacao_lote;
        QVariant numero_lote;
        QVariant tipo_movimento;
        QVariant sexo;
        QVariant codigo_almoxarifado;
        double peso_minimo = 0;
        double peso_maximo = 0;
        double peca_minima = 0;
        double peca_maxima = 0;
        // Tare: the total subtracted from the weight, and its parts.
        double p_tara = 0;
        double p_pesoCarretilha = 0;
        double p_pesoGancheira = 0;
        double peso_embalagem_externa = 0;
        double peso_embalagem_agregado = 0;
        double taraAgregada = 0;
        double tara_embalagem = 0;
        int vUtilizaEmbalagemPlastica = 0;
    } ordem;

    // Lot separation and sampling.
    struct Lote
    {
        // The destination of the box's order separates lots.
        bool separa = false;
        // The box's lot and its sequence number in it; 0 until placed.
        qint64 idLoteSeparacao = 0;
        int sequenciaEtiqueta = 0;
        // The box opened its lot.
        bool novoLote = false;
        // Average net weight of the lot's boxes before this one, 0 when none.
        double mediaPesoLiquido = 0;
        // One more average box would exceed the lot's limit.
        bool loteCheio = false;
        // The box was chosen as a sample.
        bool amostra = false;
        int ultimaEtiquetaLote = 0;
        // The lot and the pre-label are written: a sample refusal from here on keeps them.
        bool preEtiquetaGravada = false;
    } lote;

    // What recording the box wrote; cleared again when the recording is undone.
    struct Gravacao
    {
        // Id of the lot-entry row written this cycle; 0 until then.
        double vIdLoteEntrada = 0;
        QString numeroCaixa;
        QString v_especieMovimento;
        bool producao = false;
        bool reprocessa = false;
        bool reimpressao = false;
        bool reclassifica = false;
        // The box a reprocessed box comes from; Null when none.
        QVariant id_lote_anterior;
        // Movement species of a reprocessed and of a reclassified box ("REP" and "RCL" when not given).
        QString v_especieReprocessamento;
        QString v_especieReclassificacao;
    } gravacao;

    // Whether a refused box gets an error label: its own line decides once known, else the run's line.
    int imprimeEtiquetaErro(int daExecucao) const
    {
        return leitura.linha ? leitura.linha->imprime_etiqueta_erro : daExecucao;
    }
};

} // namespace korva::station
