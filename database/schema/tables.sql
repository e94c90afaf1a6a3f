-- Tables and sequences of a plant database. One text for both engines: PostgreSQL runs it as it is; for SQLite
-- every schema is its own attached file and each CREATE SEQUENCE line becomes a row of the sequence table.
--
-- Habits kept throughout:
-- - identifiers from sequences are bigint; codes (company, stock room, movement type) and 0/1 flags are integer;
-- - weights are numeric(12,3) in kilograms, quantities numeric(15,3);
-- - one-letter states are varchar(1), never char(n), so that both engines compare them the same way;
-- - date-times are timestamp; nothing here has a default that is not a constant, so dates are always written by
--   the program or by a server routine.

-- ---------------------------------------------------------------------------------------------------------------
-- korva: session, configuration and the small shared tables
-- ---------------------------------------------------------------------------------------------------------------

-- Connection parameters the host leaves for the module: one row per parameter, read and consumed by DBSync.
CREATE TABLE korva.korva_session (
    name varchar(100) NOT NULL,
    c_value varchar(4000),
    n_value integer
);

-- Lists of values under an integer key, so that a statement can test membership with a subquery.
CREATE TABLE korva.clausula_in (
    chave integer NOT NULL,
    numero numeric(22,6),
    data timestamp,
    caracter varchar(4000)
);

-- The plant's schema version, one row: `korva-db upgrade` brings an older plant to the program's version step by
-- step (schema/upgrades/); a plant made before versions were kept has no such table and counts as version 0.
CREATE TABLE korva.versao_planta (
    versao integer NOT NULL
);

-- The plant's configuration: exactly one row.
CREATE TABLE korva.config_korva (
    id_config_korva integer NOT NULL PRIMARY KEY,
    utiliza_rendimento integer DEFAULT 0
);

-- Raw error texts (or fragments of them) and the message the user sees instead. A raw text that contains a
-- fragment gets its message; when several fragments fit, the longest wins (the most specific one).
CREATE TABLE korva.mensagem_erro (
    id_mensagem_erro integer NOT NULL PRIMARY KEY,
    fragmento varchar(400) NOT NULL,
    mensagem varchar(2000) NOT NULL
);

-- Companies each database user may work for; the source of korva.empresas_permitidas.
CREATE TABLE korva.usuario_empresa (
    usuario varchar(30) NOT NULL,
    codigo_empresa integer NOT NULL,
    PRIMARY KEY (usuario, codigo_empresa)
);

-- ---------------------------------------------------------------------------------------------------------------
-- korva_fis: companies and accounting
-- ---------------------------------------------------------------------------------------------------------------

CREATE TABLE korva_fis.empresa (
    codigo_empresa integer NOT NULL PRIMARY KEY,
    razao_social varchar(100) NOT NULL,
    nome_fantasia varchar(60),
    cnpj varchar(18),
    -- inspection service number printed on labels; null when the company has none
    sif integer,
    -- company logo as a bitmap file
    logotipo bytea
);

-- Inconsistencies the online accounting found for the operation the user was doing; filled by
-- pkg_inconsistencia_contabil_grava_inconsistencia and shown by the inconsistency window.
CREATE TABLE korva_fis.inconsistencia_contabilizacao (
    codigo_empresa integer,
    data timestamp,
    chave varchar(100),
    especie varchar(20),
    documento varchar(60),
    descricao_erro varchar(4000),
    usuario varchar(30)
);

-- Where the online accounting leaves what it could not post, per database user, until the error window asks for
-- it (grava_inconsistencia copies the user's rows, zera_inconsistencia clears them).
CREATE TABLE korva_fis.inconsistencia_contabil_pendente (
    id_inconsistencia bigint NOT NULL PRIMARY KEY,
    usuario varchar(30) NOT NULL,
    codigo_empresa integer,
    data timestamp,
    chave varchar(100),
    especie varchar(20),
    documento varchar(60),
    descricao_erro varchar(4000)
);

-- ---------------------------------------------------------------------------------------------------------------
-- korva_mat: materials and stock
-- ---------------------------------------------------------------------------------------------------------------

CREATE TABLE korva_mat.almoxarifado (
    codigo_almoxarifado integer NOT NULL PRIMARY KEY,
    codigo_empresa integer NOT NULL,
    descricao varchar(60)
);

CREATE TABLE korva_mat.parametro_materiais (
    codigo_empresa integer NOT NULL PRIMARY KEY,
    -- how many days ahead of today a production date may lie
    dias_futuros_estoque integer
);

-- Stock movement types; codigo_especie is the movement species written with each box.
CREATE TABLE korva_mat.tipo_movimentacao (
    codigo_tipo_movimentacao integer NOT NULL PRIMARY KEY,
    descricao varchar(60),
    codigo_especie varchar(10)
);

-- Materials; a product carries one, and the material names the product's default label layout.
CREATE TABLE korva_mat.material (
    id_material bigint NOT NULL PRIMARY KEY,
    descricao varchar(100),
    id_layout_exp bigint,
    codigo_almoxarifado integer
);

-- ---------------------------------------------------------------------------------------------------------------
-- korva_ven: products, packaging, label layouts, sales
-- ---------------------------------------------------------------------------------------------------------------

-- Product lines; origem is the origin letter an order must match ("P" production, "T" third party, ...).
CREATE TABLE korva_ven.linha_produto (
    id_linha_produto bigint NOT NULL PRIMARY KEY,
    descricao varchar(60),
    origem varchar(1)
);

CREATE TABLE korva_ven.grupo_produto (
    id_grupo_produto bigint NOT NULL PRIMARY KEY,
    descricao varchar(60),
    id_familia_produto bigint
);

-- Packaging: peso_embalagem is the box tare; a plastic wrap adds peso_embalagem_plastica per piece.
CREATE TABLE korva_ven.embalagem (
    id_embalagem bigint NOT NULL PRIMARY KEY,
    descricao varchar(60),
    peso_embalagem numeric(12,3) DEFAULT 0,
    utiliza_embalagem_plastica integer DEFAULT 0,
    peso_embalagem_plastica numeric(12,3) DEFAULT 0
);

CREATE TABLE korva_ven.produto (
    sequencial_produto bigint NOT NULL PRIMARY KEY,
    codigo_produto varchar(20) NOT NULL,
    descricao varchar(100),
    ativo integer DEFAULT 1,
    id_linha_produto bigint,
    id_grupo_produto bigint,
    id_material bigint,
    id_embalagem bigint,
    codigo_almoxarifado integer,
    codigo_unidade_medida varchar(6),
    peso_liquido numeric(12,3),
    peso_bruto numeric(12,3),
    -- tare added to a box's net weight in the station's grid; 0 = use the box's own total tare
    tara_producao numeric(12,3) DEFAULT 0,
    dias_validade integer,
    -- "E" (or null): validity counts from the label date, otherwise from the slaughter date
    calcula_validade_sobre varchar(1),
    -- standard weight: permite_peso_padrao 1 with tipo_peso_padrao "A" (absolute) or "V" (variable within limits)
    permite_peso_padrao integer DEFAULT 0,
    tipo_peso_padrao varchar(1),
    variacao_peso_padrao_minimo numeric(12,3),
    variacao_peso_padrao_maximo numeric(12,3),
    percentual_variacao_embalagem numeric(7,3),
    -- "CCO" products are weighed hanging: trolley and hook tares are added
    tipo_classificacao varchar(3),
    utiliza_gancheira integer DEFAULT 0,
    tara_gancheira numeric(12,3),
    tara_carretilha numeric(12,3),
    exige_etiqueta_interna integer DEFAULT 0,
    lote_abate_etiqueta integer DEFAULT 0,
    -- the box's GTIN for GS1-128 codes: 8, 12, 13 or 14 digits with the check digit (shorter ones are padded)
    gtin varchar(14)
);

-- Product descriptions per label language.
CREATE TABLE korva_ven.produto_pcp (
    sequencial_produto bigint NOT NULL,
    id_idioma integer NOT NULL,
    descricao varchar(100),
    PRIMARY KEY (sequencial_produto, id_idioma)
);

CREATE TABLE korva_ven.ordem_venda (
    id_ordem_venda bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    codigo_cliente bigint,
    id_destino_abate bigint,
    data_ordem timestamp,
    situacao varchar(1)
);

CREATE TABLE korva_ven.recepcao_produto (
    id_recepcao_produto bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    data_recepcao timestamp,
    tipo_documento varchar(10),
    numero_documento varchar(30)
);

-- Label layouts. A template layout (novo_layout 1) holds a ZPL program per printer resolution with <<column>>
-- placeholders; a classic layout is described by its records and fields below.
CREATE TABLE korva_ven.layout_exp (
    id_layout_exp bigint NOT NULL PRIMARY KEY,
    descricao varchar(100),
    prefixo varchar(20),
    extensao varchar(10),
    tipo varchar(10),
    id_idioma integer,
    sql text,
    ativo integer DEFAULT 1,
    novo_layout integer,
    layout_etiqueta text,
    layout_etiqueta_300dpi text,
    layout_etiqueta_600dpi text,
    -- last time a label was printed with the layout
    data_utilizacao timestamp
);

CREATE TABLE korva_ven.layout_exp_registro (
    id_layout_exp_registro bigint NOT NULL PRIMARY KEY,
    id_layout_exp bigint NOT NULL,
    ordem integer NOT NULL,
    fixo integer DEFAULT 0
);

CREATE TABLE korva_ven.layout_exp_campo (
    id_layout_exp_campo bigint NOT NULL PRIMARY KEY,
    id_layout_exp_registro bigint NOT NULL,
    ordem integer NOT NULL,
    tipo varchar(1),
    formato varchar(60),
    tamanho integer,
    conteudo varchar(4000),
    nome varchar(60),
    elimina_espaco_vazio integer DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------------------------
-- korva_pec: slaughter
-- ---------------------------------------------------------------------------------------------------------------

-- Slaughter destinations (markets) with their lot-separation and sampling settings.
CREATE TABLE korva_pec.destino_abate (
    id_destino_abate bigint NOT NULL PRIMARY KEY,
    descricao varchar(60),
    mercado_interno integer DEFAULT 0,
    tipo_destino varchar(1),
    -- traceability model: "N", "S" or "B"
    modelo_rastreabilidade varchar(1),
    utiliza_controle_peca integer DEFAULT 0,
    data_producao_data_abate integer DEFAULT 0,
    exige_etiqueta_interna integer DEFAULT 0,
    utiliza_separacao_lote integer DEFAULT 0,
    qtde_maxima_kg_lote numeric(15,3),
    -- days without a box after which a new lot is opened
    tempo_parada_lote numeric(9,4),
    coleta_primeira_caixa_lote integer DEFAULT 0,
    coleta_ultima_caixa_lote integer DEFAULT 0,
    coleta_aleatoria_caixa_lote integer DEFAULT 0,
    qtde_caixa_coleta_lote integer DEFAULT 0,
    utiliza_coleta_lote integer DEFAULT 0,
    controle_lote_por_op integer DEFAULT 0
);

CREATE TABLE korva_pec.lote_abate (
    id_lote_abate bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    data_abate timestamp,
    numero_lote integer
);

-- Carcass registry: one row per carcass, with its badge and classification.
CREATE TABLE korva_pec.registro_abate (
    id_registro_abate bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    data_abate timestamp,
    cracha varchar(20),
    id_lote_abate bigint,
    id_linha_producao bigint,
    id_item_tabela_pcp bigint,
    resultado_classificacao varchar(2),
    imprimiu integer,
    segunda_via integer,
    usuario_segunda_via varchar(30)
);

-- Deboning weighings (pieces entering a deboning production order) and the raw material returned from them.
CREATE TABLE korva_pec.pesagem_desossa (
    id_pesagem_desossa bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    id_ordem_producao bigint,
    sequencial_produto bigint,
    id_tipo_peca bigint,
    peso numeric(12,3),
    data_pesagem timestamp
);

CREATE TABLE korva_pec.entrada_desossa_retorno (
    id_entrada_desossa_retorno bigint NOT NULL PRIMARY KEY,
    id_ordem_producao bigint,
    sequencial_produto bigint,
    id_tipo_peca bigint,
    peso numeric(12,3),
    data_entrada timestamp
);

-- ---------------------------------------------------------------------------------------------------------------
-- korva_pcp: production
-- ---------------------------------------------------------------------------------------------------------------

-- Production parameters of a company.
CREATE TABLE korva_pcp.parametros (
    codigo_empresa integer NOT NULL PRIMARY KEY,
    -- stock movement type of production, reprocessing and reclassification (korva_mat.tipo_movimentacao)
    producao integer,
    reprocessamento integer,
    reclassificacao integer,
    -- the production day starts at this time of day, "HH:MM"; before it, boxes belong to the previous day
    hora_inicio_dia varchar(5),
    habilitado_ue integer DEFAULT 0,
    -- the company's default production order
    id_tabela_pcp bigint,
    tara_carretilha numeric(12,3),
    tara_gancheira numeric(12,3),
    utiliza_controle_producao integer DEFAULT 0,
    informar_layout_reprocesso integer DEFAULT 0,
    utiliza_retorno_materia_prima integer DEFAULT 0,
    -- GS1 company prefix (4 to 12 digits) and SSCC extension digit: the boxes' SSCC (00) in GS1-128 codes
    prefixo_gs1 varchar(12),
    digito_extensao_sscc integer DEFAULT 0
);

-- How box numbers are formatted for a company.
CREATE TABLE korva_pcp.parametro_numero_etiqueta (
    codigo_empresa integer NOT NULL PRIMARY KEY,
    -- numeric picture of the box sequence, "00000000" when empty
    formato_numero_caixa varchar(30),
    -- 1 = the line's factory code follows the number as three digits
    imprime_empresa integer DEFAULT 0
);

-- Scale models.
CREATE TABLE korva_pcp.balanca (
    id_balanca bigint NOT NULL PRIMARY KEY,
    nome_modelo_balanca varchar(60),
    descricao varchar(100),
    -- reading routine; "G" is the generic weight-string interpreter
    rotina varchar(10),
    forma_envio_peso integer,
    posicao_inicio_seq_pesagem integer,
    tamanho_seq_pesagem integer
);

-- Peripherals of one work station (estacao, upper case) for one company. The scale columns are the station's
-- defaults; a scale item may override each of them.
CREATE TABLE korva_pcp.parametro_balanca (
    id_parametro_balanca bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer NOT NULL,
    estacao varchar(60) NOT NULL,
    -- scale model name used when the item names no model
    balanca varchar(60),
    armazena_buffer integer,
    porta varchar(100),
    sleep integer,
    caracter_estab varchar(10),
    caracter_zerada varchar(10),
    mascara_string_peso varchar(60),
    utiliza_estabilizacao_balanca integer,
    utiliza_estabilizacao_balancao integer,
    tamanho_string integer,
    numero_decimais integer,
    inicio_string integer,
    fim_string integer,
    posicoes_peso integer,
    posicoes_estab integer,
    quantidade_verificacao_peso integer,
    variacao_verificacao_peso numeric(12,3),
    bits_segundos integer,
    bits_dados integer,
    bits_parada numeric(3,1),
    paridade varchar(20),
    controle_fluxo varchar(20),
    intervalo_peso integer,
    casas_decimais_arredonda_peso integer,
    -- barcode reader
    porta_leitor varchar(100),
    tipo_leitor varchar(20),
    string_inicio_leitor varchar(20),
    string_fim_leitor varchar(20),
    bits_segundos_leitor integer,
    bits_dados_leitor integer,
    bits_parada_leitor numeric(3,1),
    paridade_leitor varchar(20),
    controle_fluxo_leitor varchar(20),
    enviar_feedback_leitor_serial integer,
    -- second barcode reader
    ativa_leitor_2 integer,
    porta_leitor_2 varchar(100),
    tipo_leitor_2 varchar(20),
    string_inicio_leitor_2 varchar(20),
    string_fim_leitor_2 varchar(20),
    bits_segundos_leitor_2 integer,
    bits_dados_leitor_2 integer,
    bits_parada_leitor_2 numeric(3,1),
    paridade_leitor_2 varchar(20),
    controle_fluxo_leitor_2 varchar(20),
    env_feedback_leitor_serial_2 integer,
    tamanho_string_leitor_2 integer,
    -- pH meter
    utiliza_leitor_ph integer,
    porta_leitor_ph varchar(100),
    tipo_leitor_ph varchar(20),
    string_inicio_leitor_ph varchar(20),
    string_fim_leitor_ph varchar(20),
    bits_segundos_leitor_ph integer,
    bits_dados_leitor_ph integer,
    bits_parada_leitor_ph numeric(3,1),
    paridade_leitor_ph varchar(20),
    controle_fluxo_leitor_ph varchar(20),
    tamanho_medicao_ph integer,
    posicao_inicio_medicao_ph integer,
    numero_decimais_medicao_ph integer,
    tamanho_string_leitor_ph integer,
    -- carcass classification device
    equip_clas_utiliza integer,
    equip_clas_confirmacao_auto integer,
    equip_clas_carc_ini_str varchar(20),
    equip_clas_carc_fim_str varchar(20),
    equip_clas_porta varchar(100),
    equip_clas_bits_segundos integer,
    equip_clas_bits_dados integer,
    equip_clas_bits_parada numeric(3,1),
    equip_clas_paridade varchar(20),
    equip_clas_controle_fluxo varchar(20),
    equip_clas_inicio_toucinho integer,
    equip_clas_tamanho_toucinho integer,
    equip_clas_inicio_lombo integer,
    equip_clas_tamanho_lombo integer,
    equip_clas_inicio_pcm integer,
    equip_clas_tamanho_pcm integer,
    -- station
    usa_spool_impressao_etiqueta integer,
    terminal_sem_porta_serial integer,
    utiliza_rfid integer,
    trocar_prod_balanca_zerada integer,
    terminal_dif integer,
    porta_impressora_1 varchar(200),
    porta_impressora_2 varchar(200),
    -- label printer resolution: "1" 203 dpi, "2" 300 dpi, "3" 600 dpi
    resolucao_impressora_zebra varchar(1),
    -- OPC tags of an "Asuan" conveyor's PLC
    plc_tag_server varchar(100),
    plc_tag_identificador varchar(100),
    plc_tag_read_item1 varchar(100),
    plc_tag_write_item1 varchar(100)
);

-- Scale items of a station. Null columns fall back to the station's (or the model's) value.
CREATE TABLE korva_pcp.parametro_balanca_item (
    id_parametro_balanca_item bigint NOT NULL PRIMARY KEY,
    id_parametro_balanca bigint NOT NULL,
    id_balanca bigint,
    descricao_balanca varchar(100),
    -- 1 = the station's default scale
    padrao integer,
    -- link: "S" serial port, "I" network socket (ip, ip_porta)
    comunicacao varchar(1),
    ip varchar(60),
    ip_porta integer,
    detectar_porta_serial integer,
    armazena_buffer integer,
    porta varchar(100),
    sleep integer,
    caracter_estab varchar(10),
    caracter_zerada varchar(10),
    mascara_string_peso varchar(60),
    utiliza_estabilizacao_balanca integer,
    tamanho_buffer integer,
    tamanho_string integer,
    numero_decimais integer,
    inicio_string integer,
    fim_string integer,
    posicoes_peso integer,
    posicoes_estab integer,
    quantidade_verificacao_peso integer,
    variacao_verificacao_peso numeric(12,3),
    bits_segundos integer,
    bits_dados integer,
    bits_parada numeric(3,1),
    paridade varchar(20),
    controle_fluxo varchar(20),
    intervalo_peso integer,
    forma_envio_peso integer,
    posicao_inicio_seq_pesagem integer,
    tamanho_seq_pesagem integer,
    comando_leitura_balanca integer,
    protocolo_captura_peso integer
);

-- Production lines. fornecedor_esteira_automat names the conveyor supplier ("Aplipack", "Asuan", "Torfresma",
-- "WR Automação"); null for a line with its own reader and scale.
CREATE TABLE korva_pcp.linha_producao (
    id_linha_producao bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer NOT NULL,
    descricao varchar(60) NOT NULL,
    ativa integer DEFAULT 1,
    utiliza_esteira_automatizada integer DEFAULT 0,
    fornecedor_esteira_automat varchar(30),
    host_automatizacao varchar(100),
    port_automatizacao integer,
    -- weighing window in milliseconds
    timeout_pesagem integer,
    imprime_etiqueta_erro integer DEFAULT 0,
    id_layout_pre_etq_erro bigint,
    -- 1 = the box's production order comes from its pre-label
    pre_etiqueta_id_tabela_pcp integer DEFAULT 0,
    -- process type: "D" deboning, "M" slaughter, "E", "I", "T", "RE" (re-labelling), "RP", ...
    tipo_processo varchar(2),
    codigo_fabrica varchar(10),
    desativar_controle_pc_produz integer DEFAULT 0,
    codigo_almoxarifado_producao integer,
    permite_selecionar_op integer DEFAULT 0,
    utiliza_processo_producao integer DEFAULT 0
);

-- Lines each database user may run at a station.
CREATE TABLE korva_pcp.usuario_linha_producao (
    usuario varchar(30) NOT NULL,
    id_linha_producao bigint NOT NULL,
    PRIMARY KEY (usuario, id_linha_producao)
);

-- Production processes and the processes of each line. agrupar groups sibling processes; the station counts
-- the siblings itself.
CREATE TABLE korva_pcp.processo (
    id_processo bigint NOT NULL PRIMARY KEY,
    descricao varchar(60),
    agrupar varchar(30)
);

CREATE TABLE korva_pcp.linha_producao_processo (
    id_linha_producao bigint NOT NULL,
    id_processo bigint NOT NULL,
    sequencia integer,
    -- "M" = the process's output is weighed by hand at a station
    pesagem_saida varchar(1),
    codigo_almoxarifado integer,
    PRIMARY KEY (id_linha_producao, id_processo)
);

-- Lot parameters (lot numbers and their operation: "RP" reprocessing, "RC" reclassification, ...).
CREATE TABLE korva_pcp.parametro_lote (
    id_parametro_lote bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    numero_lote integer,
    operacao_lote varchar(2),
    descricao varchar(60)
);

-- Production orders (OP). situacao "A" active, "C" concluded, ...; operacao "P" production.
CREATE TABLE korva_pcp.tabela_pcp (
    id_tabela_pcp bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer NOT NULL,
    descricao varchar(100),
    situacao varchar(1),
    prioridade integer,
    operacao varchar(1),
    origem varchar(1),
    -- null for a generic order
    data_programacao timestamp,
    id_linha_producao bigint,
    id_ordem_venda bigint,
    codigo_almoxarifado integer,
    imprime_etiqueta_pallet integer DEFAULT 0,
    id_layout_pallet bigint,
    pallet_distinto integer DEFAULT 0,
    exige_etiqueta_interna integer DEFAULT 0
);

-- Items of a production order, one per product.
CREATE TABLE korva_pcp.item_tabela_pcp (
    id_item_tabela_pcp bigint NOT NULL PRIMARY KEY,
    id_tabela_pcp bigint NOT NULL,
    sequencial_produto bigint NOT NULL,
    -- "A" active, "P" paused, "C" concluded, "I" ...
    situacao varchar(1),
    prioridade_producao integer,
    id_processo bigint,
    codigo_almoxarifado integer,
    id_ordem_venda bigint,
    id_parametro_lote bigint,
    -- quantity to produce in tipo_unidade_medida ("U" units, "P" kilograms), plus tolerancia percent
    quantidade numeric(15,3),
    tolerancia numeric(7,3),
    tipo_unidade_medida varchar(2),
    -- quantity already produced by hand (blocks labelling)
    quantidade_produzida numeric(15,3),
    qtd_minima_pecas integer,
    qtd_maxima_pecas integer,
    limite_minimo_peso numeric(12,3),
    limite_maximo_peso numeric(12,3),
    data_producao timestamp,
    data_etiqueta timestamp,
    data_abate timestamp,
    data_validade timestamp,
    dias_validade integer,
    dias_congelamento integer,
    imprime_validade integer,
    imprimir_data_abate_reprocesso integer DEFAULT 0,
    tara_ordem_producao numeric(12,3),
    tara_embalagem numeric(12,3),
    id_idioma integer,
    sexo varchar(1),
    id_layout_exp bigint,
    id_layout_exp_reprocesso bigint,
    fator_rastreabilidade_desossa numeric(12,4)
);

-- Hours history of a production order: a row per run, open while data_fim is null.
CREATE TABLE korva_pcp.historico_horas_tabela_pcp (
    id_historico_horas bigint NOT NULL PRIMARY KEY,
    id_tabela_pcp bigint NOT NULL,
    data_inicio timestamp NOT NULL,
    data_fim timestamp,
    usuario varchar(30)
);

-- Shifts, "HH:MM" to "HH:MM"; a shift whose end is not after its start runs past midnight.
CREATE TABLE korva_pcp.turno (
    id_turno bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    descricao varchar(60),
    hora_inicio varchar(5) NOT NULL,
    hora_fim varchar(5) NOT NULL
);

-- Shifts in which an order may be produced on a line. An order without rows for a line is visible all day.
CREATE TABLE korva_pcp.tabela_pcp_turno (
    id_tabela_pcp bigint NOT NULL,
    id_linha_producao bigint NOT NULL,
    id_turno bigint NOT NULL,
    PRIMARY KEY (id_tabela_pcp, id_linha_producao, id_turno)
);

-- Production orders of deboning and slaughter lines under a production order (OP).
CREATE TABLE korva_pcp.ordem_producao (
    id_ordem_producao bigint NOT NULL PRIMARY KEY,
    id_tabela_pcp bigint,
    id_linha_producao bigint,
    sequencial_produto bigint,
    data_producao timestamp
);

-- Product families, their raw materials and the groups a composed product is made of.
CREATE TABLE korva_pcp.familia_produto (
    id_familia_produto bigint NOT NULL PRIMARY KEY,
    descricao varchar(60)
);

CREATE TABLE korva_pcp.familia_materia_prima (
    id_familia_produto bigint NOT NULL,
    id_material bigint NOT NULL,
    PRIMARY KEY (id_familia_produto, id_material)
);

CREATE TABLE korva_pcp.familia_composicao_produto (
    sequencial_produto bigint NOT NULL,
    id_grupo_produto bigint NOT NULL,
    PRIMARY KEY (sequencial_produto, id_grupo_produto)
);

-- Piece types whose deboning input may be returned as raw material for a product.
CREATE TABLE korva_pcp.parametros_produto_retorno (
    sequencial_produto bigint NOT NULL,
    id_tipo_peca bigint NOT NULL,
    PRIMARY KEY (sequencial_produto, id_tipo_peca)
);

-- Pre-labels printed at boxing; the conveyor or reader reads their id back. id_alfa is the short alphanumeric
-- id an Aplipack conveyor reads.
CREATE TABLE korva_pcp.pre_etiqueta (
    id_pre_etiqueta bigint NOT NULL PRIMARY KEY,
    id_alfa varchar(10),
    id_linha_producao bigint,
    sequencial_produto bigint,
    id_tabela_pcp bigint,
    data_criacao timestamp,
    peso_liquido numeric(12,3),
    tara numeric(12,3),
    pecas integer,
    -- lot separation and sampling
    id_lote_separacao bigint,
    sequencia_etiqueta integer,
    ultima_etiqueta_lote integer,
    amostra varchar(1) DEFAULT 'N',
    amostra_automatica integer,
    data_coleta_amostra timestamp,
    data_separacao_amostra timestamp,
    user_separacao_amostra varchar(30)
);

-- Separation lots of a product and production date; situacao "A" open, "F" closed.
CREATE TABLE korva_pcp.lote_separacao (
    id_lote_separacao bigint NOT NULL PRIMARY KEY,
    codigo_empresa integer,
    data_lote timestamp,
    sequencial_produto bigint,
    sequencia_lote integer,
    peso_limite_lote numeric(15,3),
    peso_produzido numeric(15,3),
    total_amostras integer,
    situacao varchar(1)
);

-- Boxes (lot entries): one row per labelled box.
CREATE TABLE korva_pcp.lote_entrada (
    id_lote_entrada bigint NOT NULL PRIMARY KEY,
    numero_caixa varchar(30),
    sequencial_produto bigint,
    id_linha_producao bigint,
    nome_terminal varchar(60),
    data_producao timestamp,
    data_validade timestamp,
    data_etiqueta timestamp,
    data_impressa timestamp,
    data_abate timestamp,
    data_congelamento timestamp,
    peso numeric(12,3),
    -- pieces in the box
    quantidade numeric(15,3),
    tara_total numeric(12,3),
    tara_embalagem numeric(12,3),
    tara_caixa numeric(12,3),
    peso_padrao_real numeric(12,3),
    peso_recipiente numeric(12,3),
    qtde_vara numeric(12,3),
    tara_total_vara numeric(12,3),
    tipo_embalagem integer,
    tipo_movimento integer,
    especie_movimento varchar(10),
    codigo_almoxarifado integer,
    id_parametro_lote bigint,
    id_tabela_pcp bigint,
    id_item_tabela_pcp bigint,
    id_ordem_venda bigint,
    sequencial_pedido bigint,
    id_idioma integer,
    id_processo bigint,
    agruparprocesso varchar(30),
    utiliza_processo_producao integer DEFAULT 0,
    id_lote_anterior bigint,
    id_local_producao bigint,
    id_pallet bigint,
    id_recipiente_industrial bigint,
    id_recepcao_origem bigint,
    id_rastreio_origem bigint,
    id_item_recepcao_produto bigint,
    id_item_lote_devolucao bigint,
    sexo varchar(1),
    origem varchar(1),
    codigo_sif integer,
    producao integer DEFAULT 0,
    reimpressao integer DEFAULT 0,
    reprocessamento integer DEFAULT 0,
    cancelado integer DEFAULT 0,
    estorno integer DEFAULT 0,
    segunda_via integer DEFAULT 0,
    liberado integer DEFAULT 0,
    usuario_criacao varchar(30)
);

-- Boxes deleted while their label print was being cancelled, with the reason (written by a trigger while the
-- pkg_lote_entrada variable v_cancelando_impressao is 1).
CREATE TABLE korva_pcp.lote_entrada_nao_impressa (
    id_lote_entrada bigint NOT NULL PRIMARY KEY,
    numero_caixa varchar(30),
    sequencial_produto bigint,
    id_linha_producao bigint,
    peso numeric(12,3),
    motivo varchar(4000),
    data_cancelamento timestamp,
    usuario varchar(30)
);

-- The record of every box outcome of an automated station: the recorded box, or the error that refused it.
CREATE TABLE korva_pcp.producao_automatica (
    id_producao_automatica bigint NOT NULL PRIMARY KEY,
    id_linha_producao bigint,
    id_pre_etiqueta bigint,
    id_lote_entrada bigint,
    id_tabela_pcp bigint,
    data_producao timestamp,
    data_criacao timestamp,
    usuario_criacao varchar(30),
    string_plc varchar(200),
    mensagem_erro varchar(2000),
    -- 1 = written by an automated station; 0 = by a manual label job
    origem_automatica integer DEFAULT 1
);

-- Stock ledger of lots (entries and exits of a box).
CREATE TABLE korva_pcp.conta_corrente_lote (
    id_conta_corrente_lote bigint NOT NULL PRIMARY KEY,
    id_lote_entrada bigint NOT NULL,
    id_nota_fiscal bigint,
    id_item_nota_fiscal bigint,
    id_ordem_carregamento bigint,
    id_pallet bigint,
    id_requisicao bigint,
    sequencial_produto bigint,
    codigo_almoxarifado integer,
    numero_caixa varchar(30),
    data_movimento timestamp,
    peso numeric(12,3),
    id_lote_origem bigint,
    tipo_movimento integer,
    especie_movimento varchar(10),
    observacao varchar(400),
    -- "E" entry into stock, "S" exit
    entrada_saida varchar(1),
    estorno integer DEFAULT 0,
    data_criacao timestamp,
    usuario_criacao varchar(30)
);

-- Internal labels printed before the box, linked to it when it is registered.
CREATE TABLE korva_pcp.etiqueta_interna (
    id_etiqueta_interna bigint NOT NULL PRIMARY KEY,
    id_lote_entrada bigint,
    sequencial_produto bigint,
    codigo_barras varchar(60),
    data_criacao timestamp
);

-- Shelves and their slots; a slot holds at most one box.
CREATE TABLE korva_pcp.prateleira (
    numero_prateleira integer NOT NULL PRIMARY KEY,
    corredor integer,
    -- null for a loose shelf
    sequencial_produto bigint,
    descricao varchar(60)
);

CREATE TABLE korva_pcp.item_prateleira (
    id_item_prateleira bigint NOT NULL PRIMARY KEY,
    numero_prateleira integer NOT NULL,
    ordem integer NOT NULL,
    id_lote_entrada bigint
);

-- Pieces of each slaughter lot in a box.
CREATE TABLE korva_pcp.lote_entrada_lote_abate (
    id_lote_entrada_lote_abate bigint NOT NULL PRIMARY KEY,
    id_lote_entrada bigint NOT NULL,
    id_lote_abate bigint NOT NULL,
    quantidade_peca numeric(15,3)
);

-- Second copies of box labels.
CREATE TABLE korva_pcp.motivo_segunda_via (
    id_motivo_segunda_via bigint NOT NULL PRIMARY KEY,
    descricao varchar(60)
);

-- Log of second copies; the date and user are filled by a trigger when the insert leaves them empty.
CREATE TABLE korva_pcp.segunda_via (
    id_lote_entrada bigint,
    id_motivo_segunda_via bigint,
    estacao varchar(60),
    data_segunda_via timestamp,
    usuario varchar(30)
);

-- Traced reception items: raw material received whose output is followed box by box.
CREATE TABLE korva_pcp.recepcao_item_rastreado (
    id_recepcao_item_rastreado bigint NOT NULL PRIMARY KEY,
    id_recepcao_produto bigint NOT NULL,
    sequencial_produto bigint,
    lote varchar(30),
    sif integer,
    data_producao timestamp,
    data_validade timestamp,
    ignorar_recepcao integer DEFAULT 0
);

-- ---------------------------------------------------------------------------------------------------------------
-- Sequences
-- ---------------------------------------------------------------------------------------------------------------

CREATE SEQUENCE korva_pcp.sq_numero_caixa START WITH 1;
CREATE SEQUENCE korva_pcp.sq_lote_entrada START WITH 1;
CREATE SEQUENCE korva_pcp.sq_lote_entrada_lote_abate START WITH 1;
CREATE SEQUENCE korva_pcp.sq_lote_separacao START WITH 1;
CREATE SEQUENCE korva_pcp.sq_producao_automatica START WITH 1;
CREATE SEQUENCE korva_pcp.sq_conta_corrente_lote START WITH 1;
-- pre-labels of the demo plant take the ids below this start
CREATE SEQUENCE korva_pcp.sq_pre_etiqueta START WITH 100000;
CREATE SEQUENCE korva_fis.sq_inconsistencia_contabil START WITH 1;
