#pragma once

#include <QString>
#include <QVariant>

namespace korva::station {

// An order a box may belong to, as the company's default order and the day's programme (Q_OrdemProducaoDefault)
// or the line's active orders by priority (Q_Prioridade_OP) list it.
struct OrdemCandidata
{
    qint64 id_tabela_pcp = 0;
    QVariant id_item_tabela_pcp;
    // 1 for an order without programming date.
    int generica = 0;
    QVariant id_linha_producao;
    QVariant data_etiqueta;
};

// An order with its item for the box's product (Q_OrdemProducao, Q_PreEtiquetaOP); the item columns are Null when
// the order has no item for the product.
struct OrdemProducao
{
    qint64 id_tabela_pcp = 0;
    // The order's id and description joined by " - ".
    QString descricao;
    QString operacao;
    QVariant id_item_tabela_pcp;
    // The item's state.
    QString situacao;
    // The order's stock room.
    QVariant codigo_almoxarifado;
    QVariant imprime_etiqueta_pallet;
    QVariant id_layout_pallet;
    QVariant pallet_distinto;
    QVariant exige_etiqueta_interna;
};

// The box's product with its order and order item (Q_DetalhesProduto): what the checks, the tare, the dates and the
// box record take from them. Numbers that are Null in the plant read as 0 unless kept as QVariant.
struct DetalhesProduto
{
    qint64 sequencial_produto = 0;
    QString codigo_produto;
    QString descricao;
    int permite_peso_padrao = 0;
    QString tipo_peso_padrao;
    double peso_liquido = 0;
    double peso_bruto = 0;
    QString tipo_classificacao;
    int utiliza_gancheira = 0;
    double tara_gancheira = 0;
    double tara_carretilha = 0;
    double variacao_peso_padrao_minimo = 0;
    double variacao_peso_padrao_maximo = 0;
    // The layout of the product's material.
    QVariant id_layout_exp;
    // Origin of the product's line.
    QString origem;
    QVariant id_tabela_pcp;
    QVariant id_item_tabela_pcp;
    // The order's sales order, else the item's.
    QVariant id_ordem_venda;
    // The item's production date.
    QVariant data_producao;
    // The order's operation.
    QString operacao;
    double qtd_minima_pecas = 0;
    double qtd_maxima_pecas = 0;
    // The item's quantity plus its tolerance percent.
    double quantidade_produzir = 0;
    // The item's validity days, else the product's.
    int dias_validade = 0;
    QString tipo_unidade_medida;
    double limite_minimo_peso = 0;
    double limite_maximo_peso = 0;
    QVariant numero_lote;
    QVariant operacao_lote;
    QVariant id_parametro_lote;
    QVariant tara_ordem_producao;
    // The item's label language, else the material layout's.
    QVariant id_idioma;
    // The item's label date (or slaughter date, as the product counts validity) plus the validity days.
    QVariant data_validade;
    QVariant data_etiqueta;
    int imprime_validade = 1;
    QVariant tara_embalagem_Ordem;
    QVariant data_abate;
    QVariant dias_congelamento;
    QVariant sexo;
    double limite_peso = 0;
    // Whether the material's layout is active.
    QVariant ativo;
    QVariant LOTE_ABATE_ETIQUETA;
    int EXIGE_ETIQUETA_INTERNA = 0;
};

// What Q_Tara gives for the box's product, order item and pieces.
struct LinhaTara
{
    int utiliza_embalagem_plastica = 0;
    double peso_embalagem_plastica = 0;
    // The item's order tare when it has one, else the packaging's weight.
    double peso_embalagem = 0;
    // The item's packaging tare plus its order tare; Null when either is.
    QVariant tara_embalagem_prg;
    double tara_embalagem = 0;
    double TARA_TOTAL = 0;
};

} // namespace korva::station
