-- The demo plant: two companies, one automated line per conveyor supplier and one line with its own reader and
-- scale, products, packaging, label layouts, the day's production orders and pre-labels, and this station's
-- peripherals. Runs on both engines after the schema. The loader binds :hoje (today at 00:00), :agora (now),
-- :estacao (this station, upper case) and :usuario (the database user the plant is made for, upper case); each
-- is used at most once per statement.
--
-- Numbering of the demo rows: line N has production order 10N, hand-written pre-labels N0001 to N0004 (the
-- station's day in demo_station.sql uses some of them) and a stock of free pre-labels N0101 to N0300.
--
-- Every order rule can be seen: line 3 takes the order from the pre-label; the second company's default order
-- (106, generic) holds the CCO product 1006; line 5's generic order 107 is found by priority only (product 1003);
-- the other boxes go to the day's programme 10N.

-- ---------------------------------------------------------------------------------------------------------------
-- Companies, users, configuration
-- ---------------------------------------------------------------------------------------------------------------

-- No logo: a bitmap literal that both engines read as binary does not exist.
INSERT INTO korva_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, sif, logotipo) VALUES
    (1, 'Frigorífico Korva Demonstração Ltda', 'Korva Carnes', '12.345.678/0001-90', 1234, NULL),
    (2, 'Korva Alimentos Filial Sul Ltda', 'Korva Sul', '12.345.678/0002-71', 4321, NULL);

INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES (:usuario, 1);
INSERT INTO korva.usuario_empresa (usuario, codigo_empresa) VALUES (:usuario, 2);

INSERT INTO korva.config_korva (id_config_korva, utiliza_rendimento) VALUES (1, 0);

-- ---------------------------------------------------------------------------------------------------------------
-- Stock, movements, production parameters
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, descricao) VALUES
    (10, 1, 'Câmara de Estocagem 01'),
    (20, 2, 'Câmara de Estocagem Sul');

INSERT INTO korva_mat.parametro_materiais (codigo_empresa, dias_futuros_estoque) VALUES (1, 30), (2, 30);

INSERT INTO korva_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, codigo_especie) VALUES
    (1, 'Entrada de Produção', 'PRD'),
    (2, 'Reprocessamento', 'REP'),
    (3, 'Reclassificação', 'RCL');

-- The first company has a GS1 company prefix (its boxes can carry an SSCC); the second has none.
INSERT INTO korva_pcp.parametros (codigo_empresa, producao, reprocessamento, reclassificacao, hora_inicio_dia,
                                  habilitado_ue, id_tabela_pcp, tara_carretilha, tara_gancheira,
                                  utiliza_controle_producao, informar_layout_reprocesso,
                                  utiliza_retorno_materia_prima, prefixo_gs1, digito_extensao_sscc) VALUES
    (1, 1, 2, 3, '05:00', 0, NULL, 2.5, 0.8, 0, 0, 0, '78912', 0),
    (2, 1, 2, 3, '05:00', 0, 106, 2.5, 0.8, 0, 0, 0, NULL, 0);

-- Box numbers: eight digits plus the factory code for the first company, six digits for the second.
INSERT INTO korva_pcp.parametro_numero_etiqueta (codigo_empresa, formato_numero_caixa, imprime_empresa) VALUES
    (1, '00000000', 1),
    (2, '000000', 0);

INSERT INTO korva_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, operacao_lote, descricao) VALUES
    (1, 1, 1, 'PR', 'Lote de produção'),
    (2, 2, 1, 'PR', 'Lote de produção');

INSERT INTO korva_pec.destino_abate (id_destino_abate, descricao, mercado_interno, tipo_destino,
                                     modelo_rastreabilidade, utiliza_controle_peca, data_producao_data_abate,
                                     exige_etiqueta_interna, utiliza_separacao_lote, qtde_maxima_kg_lote,
                                     tempo_parada_lote, coleta_primeira_caixa_lote, coleta_ultima_caixa_lote,
                                     coleta_aleatoria_caixa_lote, qtde_caixa_coleta_lote, utiliza_coleta_lote,
                                     controle_lote_por_op) VALUES
    (1, 'Mercado Interno', 1, 'D', 'N', 0, 0, 0, 0, NULL, NULL, 0, 0, 0, 0, 0, 0),
    (2, 'Exportação União Europeia', 0, 'E', 'S', 0, 0, 0, 1, 500, 0.5, 1, 1, 1, 2, 1, 0);

INSERT INTO korva_pcp.motivo_segunda_via (id_motivo_segunda_via, descricao) VALUES
    (1, 'Etiqueta danificada'),
    (2, 'Etiqueta ilegível');

INSERT INTO korva_pcp.turno (id_turno, codigo_empresa, descricao, hora_inicio, hora_fim) VALUES
    (1, 1, '1º Turno', '05:00', '13:30'),
    (2, 1, '2º Turno', '13:30', '22:00'),
    (3, 1, '3º Turno', '22:00', '05:00');

-- ---------------------------------------------------------------------------------------------------------------
-- Label layouts (template layouts: ZPL with <<COLUMN>> placeholders filled by the layout's data SQL; column names
-- are matched in upper case, as the plant's layouts write them). The box label carries two GS1-128 codes, each with
-- its human-readable line: the product's GTIN, net weight, production and expiry dates in one (42 of a symbol's 48
-- characters), the box number as serial in the other.
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo,
                                  novo_layout, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES (1, 'Etiqueta de caixa - produção', NULL, NULL, 'ETQ', 1,
        'SELECT p.codigo_produto AS codigo, p.descricao AS descricao, l.numero_caixa AS caixa, l.peso AS peso_liquido, l.quantidade AS pecas, l.data_producao AS producao, l.data_validade AS validade, e.razao_social AS empresa, e.sif AS sif, :GS1_01_3103_11_17 AS gs1_produto, :GS1_TEXTO_01_3103_11_17 AS gs1_produto_texto, :GS1_21 AS gs1_caixa, :GS1_TEXTO_21 AS gs1_caixa_texto FROM korva_pcp.lote_entrada l JOIN korva_ven.produto p ON p.sequencial_produto = l.sequencial_produto JOIN korva_pcp.linha_producao lp ON lp.id_linha_producao = l.id_linha_producao JOIN korva_fis.empresa e ON e.codigo_empresa = lp.codigo_empresa WHERE l.numero_caixa = :NUMERO_CAIXA',
        1, 1,
        '^XA^CI28^PW800^LL800^FO30,30^A0N,34,34^FD<<EMPRESA>>^FS^FO30,75^A0N,24,24^FDSIF <<SIF>>^FS^FO30,120^A0N,40,40^FD<<DESCRICAO>>^FS^FO30,180^A0N,28,28^FDProduto: <<CODIGO>>^FS^FO30,220^A0N,28,28^FDPeso líquido: <<PESO_LIQUIDO>> kg  Peças: <<PECAS>>^FS^FO30,260^A0N,28,28^FDProdução: <<PRODUCAO>>  Validade: <<VALIDADE>>^FS^FO30,320^BY3^BCN,120,Y,N,N^FD<<CAIXA>>^FS^FO30,480^BY2^BCN,110,N,N,N^FD<<GS1_PRODUTO>>^FS^FO30,595^A0N,24,24^FD<<GS1_PRODUTO_TEXTO>>^FS^FO30,640^BY2^BCN,110,N,N,N^FD<<GS1_CAIXA>>^FS^FO30,755^A0N,24,24^FD<<GS1_CAIXA_TEXTO>>^FS^XZ',
        '^XA^CI28^PW1200^LL1200^FO45,45^A0N,51,51^FD<<EMPRESA>>^FS^FO45,112^A0N,36,36^FDSIF <<SIF>>^FS^FO45,180^A0N,60,60^FD<<DESCRICAO>>^FS^FO45,270^A0N,42,42^FDProduto: <<CODIGO>>^FS^FO45,330^A0N,42,42^FDPeso líquido: <<PESO_LIQUIDO>> kg  Peças: <<PECAS>>^FS^FO45,390^A0N,42,42^FDProdução: <<PRODUCAO>>  Validade: <<VALIDADE>>^FS^FO45,480^BY4^BCN,180,Y,N,N^FD<<CAIXA>>^FS^FO45,720^BY3^BCN,165,N,N,N^FD<<GS1_PRODUTO>>^FS^FO45,892^A0N,36,36^FD<<GS1_PRODUTO_TEXTO>>^FS^FO45,960^BY3^BCN,165,N,N,N^FD<<GS1_CAIXA>>^FS^FO45,1132^A0N,36,36^FD<<GS1_CAIXA_TEXTO>>^FS^XZ',
        '^XA^CI28^PW2400^LL2400^FO90,90^A0N,102,102^FD<<EMPRESA>>^FS^FO90,225^A0N,72,72^FDSIF <<SIF>>^FS^FO90,360^A0N,120,120^FD<<DESCRICAO>>^FS^FO90,540^A0N,84,84^FDProduto: <<CODIGO>>^FS^FO90,660^A0N,84,84^FDPeso líquido: <<PESO_LIQUIDO>> kg  Peças: <<PECAS>>^FS^FO90,780^A0N,84,84^FDProdução: <<PRODUCAO>>  Validade: <<VALIDADE>>^FS^FO90,960^BY8^BCN,360,Y,N,N^FD<<CAIXA>>^FS^FO90,1440^BY6^BCN,330,N,N,N^FD<<GS1_PRODUTO>>^FS^FO90,1785^A0N,72,72^FD<<GS1_PRODUTO_TEXTO>>^FS^FO90,1920^BY6^BCN,330,N,N,N^FD<<GS1_CAIXA>>^FS^FO90,2265^A0N,72,72^FD<<GS1_CAIXA_TEXTO>>^FS^XZ');

-- The error label: the refused box's automatic-production row, whose id travels as the box number. Its message and
-- reading come from the reader or the conveyor, so the SQL turns ZPL's command characters (^ and ~) into blanks: a
-- crafted barcode cannot send commands to the printer.
INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo,
                                  novo_layout, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi)
VALUES (2, 'Etiqueta de erro da esteira', NULL, NULL, 'ETQ', 1,
        'SELECT pa.id_producao_automatica AS registro, REPLACE(REPLACE(pa.mensagem_erro, ''^'', '' ''), ''~'', '' '') AS mensagem, REPLACE(REPLACE(pa.string_plc, ''^'', '' ''), ''~'', '' '') AS leitura, pa.data_criacao AS criacao FROM korva_pcp.producao_automatica pa WHERE pa.id_producao_automatica = :NUMERO_CAIXA',
        1, 1,
        '^XA^CI28^PW800^LL400^FO30,30^A0N,40,40^FDCAIXA RECUSADA^FS^FO30,90^A0N,26,26^FB740,4,0,L^FD<<MENSAGEM>>^FS^FO30,220^A0N,24,24^FDLeitura: <<LEITURA>>^FS^FO30,260^A0N,24,24^FDRegistro <<REGISTRO>> - <<CRIACAO>>^FS^XZ',
        '^XA^CI28^PW1200^LL600^FO45,45^A0N,60,60^FDCAIXA RECUSADA^FS^FO45,135^A0N,39,39^FB1110,4,0,L^FD<<MENSAGEM>>^FS^FO45,330^A0N,36,36^FDLeitura: <<LEITURA>>^FS^FO45,390^A0N,36,36^FDRegistro <<REGISTRO>> - <<CRIACAO>>^FS^XZ',
        '^XA^CI28^PW2400^LL1200^FO90,90^A0N,120,120^FDCAIXA RECUSADA^FS^FO90,270^A0N,78,78^FB2220,4,0,L^FD<<MENSAGEM>>^FS^FO90,660^A0N,72,72^FDLeitura: <<LEITURA>>^FS^FO90,780^A0N,72,72^FDRegistro <<REGISTRO>> - <<CRIACAO>>^FS^XZ');

-- ---------------------------------------------------------------------------------------------------------------
-- A classic label layout: records of fields that the module renders with the plant's format models. A fixed record
-- pads each field to its width; the others print their fields as they come, or trimmed where blanks are to go.
-- The "U" field (the product's name in Chinese, hexadecimal UTF-16) sends the whole label as one text. It prints
-- the label of a demo pre-label: korva-etiqueta --layout 3 --caixa 10001 --porta 127.0.0.1:9100
-- ---------------------------------------------------------------------------------------------------------------
INSERT INTO korva_ven.layout_exp (id_layout_exp, descricao, prefixo, extensao, tipo, id_idioma, sql, ativo,
                                  novo_layout)
VALUES (3, 'Etiqueta clássica da pré-etiqueta', NULL, NULL, 'ETQ', 1,
        'SELECT e.razao_social AS empresa, e.sif AS sif, p.codigo_produto AS codigo, p.descricao AS descricao, p.peso_liquido AS peso_liquido, p.peso_liquido * 1000 AS peso_gramas, t.data_programacao AS producao, pe.data_criacao AS embalagem, pe.id_pre_etiqueta AS pre_etiqueta, CASE p.sequencial_produto WHEN 1 THEN ''B751BB512A737F81'' WHEN 2 THEN ''B751CF852A73CC910A81'' WHEN 3 THEN ''2A738B809263'' WHEN 4 THEN ''2A734D527F81'' WHEN 5 THEN ''B751BB512A73944EB182'' END AS descricao_chines FROM korva_pcp.pre_etiqueta pe JOIN korva_ven.produto p ON p.sequencial_produto = pe.sequencial_produto JOIN korva_pcp.tabela_pcp t ON t.id_tabela_pcp = pe.id_tabela_pcp JOIN korva_fis.empresa e ON e.codigo_empresa = t.codigo_empresa WHERE pe.id_pre_etiqueta = :NUMERO_CAIXA',
        1, 0);
INSERT INTO korva_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, fixo) VALUES
    (301, 3, 1, 0),
    (302, 3, 2, 0),
    (303, 3, 3, 0),
    (304, 3, 4, 1),
    (305, 3, 5, 0),
    (306, 3, 6, 0),
    (307, 3, 7, 0),
    (308, 3, 8, 0);
INSERT INTO korva_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, tipo, formato,
                                      tamanho, conteudo, nome, elimina_espaco_vazio) VALUES
    (30101, 301, 1, 'C', NULL, NULL, '^XA^CI28^PW800^LL600', NULL, 0),
    (30201, 302, 1, 'C', NULL, NULL, '^FO30,30^A0N,34,34^FD', NULL, 0),
    (30202, 302, 2, 'V', NULL, NULL, 'EMPRESA', NULL, 1),
    (30203, 302, 3, 'C', NULL, NULL, '^FS', NULL, 0),
    (30301, 303, 1, 'C', NULL, NULL, '^FO30,75^A0N,24,24^FDSIF ', NULL, 0),
    (30302, 303, 2, 'V', 'FM0000', NULL, 'SIF', NULL, 1),
    (30303, 303, 3, 'C', NULL, NULL, '^FS', NULL, 0),
    (30401, 304, 1, 'C', NULL, 22, '^FO30,120^A0N,32,32^FD', NULL, 0),
    (30402, 304, 2, 'V', NULL, 6, 'CODIGO', NULL, 0),
    (30403, 304, 3, 'C', NULL, 3, ' - ', NULL, 0),
    (30404, 304, 4, 'V', NULL, 40, 'DESCRICAO', NULL, 0),
    (30405, 304, 5, 'C', NULL, 3, '^FS', NULL, 0),
    (30501, 305, 1, 'C', NULL, NULL, '^FO30,180^A0N,28,28^FDPeso líquido: ', NULL, 0),
    (30502, 305, 2, 'V', 'FM9G990D000', NULL, 'PESO_LIQUIDO', NULL, 1),
    (30503, 305, 3, 'C', NULL, NULL, ' kg (', NULL, 0),
    (30504, 305, 4, 'V', 'FM999G999G990', NULL, 'PESO_GRAMAS', NULL, 1),
    (30505, 305, 5, 'C', NULL, NULL, ' g)^FS', NULL, 0),
    (30601, 306, 1, 'C', NULL, NULL, '^FO30,220^A0N,28,28^FDProdução: ', NULL, 0),
    (30602, 306, 2, 'V', 'DD/MM/YYYY', NULL, 'PRODUCAO', NULL, 1),
    (30603, 306, 3, 'C', NULL, NULL, '  Embalagem: ', NULL, 0),
    (30604, 306, 4, 'V', 'DD/MM/YYYY HH24:MI', NULL, 'EMBALAGEM', NULL, 1),
    (30605, 306, 5, 'C', NULL, NULL, '^FS', NULL, 0),
    (30701, 307, 1, 'C', NULL, NULL, '^FO30,265^A0N,30,30^FD', NULL, 0),
    (30702, 307, 2, 'U', NULL, NULL, 'DESCRICAO_CHINES', NULL, 1),
    (30703, 307, 3, 'C', NULL, NULL, '^FS', NULL, 0),
    (30801, 308, 1, 'C', NULL, NULL, '^FO30,320^BY3^BCN,120,Y,N,N^FD', NULL, 0),
    (30802, 308, 2, 'V', 'FM0000000000', NULL, 'PRE_ETIQUETA', NULL, 1),
    (30803, 308, 3, 'C', NULL, NULL, '^FS^XZ', NULL, 0);

-- ---------------------------------------------------------------------------------------------------------------
-- Products and packaging
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva_ven.linha_produto (id_linha_produto, descricao, origem) VALUES (1, 'Cortes suínos', 'P');

INSERT INTO korva_ven.grupo_produto (id_grupo_produto, descricao, id_familia_produto) VALUES (1, 'Cortes de suíno', 1);

INSERT INTO korva_pcp.familia_produto (id_familia_produto, descricao) VALUES (1, 'Suínos');

INSERT INTO korva_mat.material (id_material, descricao, id_layout_exp, codigo_almoxarifado) VALUES
    (1, 'Caixa de cortes suínos', 1, 10);

INSERT INTO korva_ven.embalagem (id_embalagem, descricao, peso_embalagem, utiliza_embalagem_plastica,
                                 peso_embalagem_plastica) VALUES
    (1, 'Caixa de papelão 60x40', 0.45, 0, 0),
    (2, 'Caixa de papelão com saco plástico', 0.45, 1, 0.015);

-- GTINs of the boxes (GS1 company prefix 78912 of the first company): GTIN-14 with indicator digit 9 for the
-- variable-weight boxes, a GTIN-13 for the standard-weight ribs (padded to 14 digits in the code).
INSERT INTO korva_ven.produto (sequencial_produto, codigo_produto, descricao, ativo, id_linha_produto,
                               id_grupo_produto, id_material, id_embalagem, codigo_almoxarifado,
                               codigo_unidade_medida, peso_liquido, peso_bruto, tara_producao, dias_validade,
                               calcula_validade_sobre, permite_peso_padrao, tipo_peso_padrao,
                               variacao_peso_padrao_minimo, variacao_peso_padrao_maximo,
                               percentual_variacao_embalagem, tipo_classificacao, utiliza_gancheira,
                               tara_gancheira, tara_carretilha, exige_etiqueta_interna, lote_abate_etiqueta,
                               gtin) VALUES
    (1, '1001', 'Pernil suíno congelado cx 20 kg', 1, 1, 1, 1, 1, 10, 'KG', 20, 20.45, 0, 365, 'E', 0, NULL,
     NULL, NULL, 30, NULL, 0, NULL, NULL, 0, 0, '97891200010014'),
    (2, '1002', 'Lombo suíno resfriado cx 15 kg', 1, 1, 1, 1, 1, 10, 'KG', 15, 15.45, 0, 30, 'E', 0, NULL,
     NULL, NULL, 30, NULL, 0, NULL, NULL, 0, 0, '97891200010021'),
    (3, '1003', 'Costela suína peso padrão 12 kg', 1, 1, 1, 1, 1, 10, 'KG', 12, 12.45, 0, 180, 'E', 1, 'A',
     NULL, NULL, 30, NULL, 0, NULL, NULL, 0, 0, '7891200010035'),
    (4, '1004', 'Paleta suína peso padrão variável 18 kg', 1, 1, 1, 1, 1, 10, 'KG', 18, 18.45, 0, 180, 'E', 1,
     'V', 0.5, 0.5, 30, NULL, 0, NULL, NULL, 0, 0, '97891200010045'),
    (5, '1005', 'Barriga suína congelada cx 10 kg', 1, 1, 1, 1, 2, 10, 'KG', 10, 10.45, 0, 365, 'E', 0, NULL,
     NULL, NULL, 30, NULL, 0, NULL, NULL, 0, 0, '97891200010052'),
    -- Weighed hanging ("CCO"): the company's trolley (2.5 kg) and hook (0.8 kg) tares come off the scale's weight.
    (6, '1006', 'Meia carcaça suína resfriada', 1, 1, 1, 1, NULL, 10, 'KG', 45, 45, 0, 10, 'E', 0, NULL,
     NULL, NULL, 30, 'CCO', 1, NULL, NULL, 0, 0, '97891200010069');

INSERT INTO korva_ven.produto_pcp (sequencial_produto, id_idioma, descricao) VALUES
    (1, 1, 'Pernil suíno congelado'),
    (1, 3, 'Frozen pork leg'),
    (2, 1, 'Lombo suíno resfriado'),
    (2, 3, 'Chilled pork loin'),
    (3, 1, 'Costela suína'),
    (3, 3, 'Pork ribs'),
    (4, 1, 'Paleta suína'),
    (4, 3, 'Pork shoulder'),
    (5, 1, 'Barriga suína congelada'),
    (5, 3, 'Frozen pork belly'),
    (6, 1, 'Meia carcaça suína'),
    (6, 3, 'Pork half carcass');

-- ---------------------------------------------------------------------------------------------------------------
-- Production lines: one per conveyor supplier and one with its own reader and scale
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, ativa,
                                      utiliza_esteira_automatizada, fornecedor_esteira_automat, host_automatizacao,
                                      port_automatizacao, timeout_pesagem, imprime_etiqueta_erro,
                                      id_layout_pre_etq_erro, pre_etiqueta_id_tabela_pcp, tipo_processo,
                                      codigo_fabrica, desativar_controle_pc_produz, codigo_almoxarifado_producao,
                                      permite_selecionar_op, utiliza_processo_producao) VALUES
    (1, 1, 'Linha 01 - Esteira Aplipack', 1, 1, 'Aplipack', '127.0.0.1', 9101, 7000, 1, 2, 0, 'D', '7', 1, 10, 0, 0),
    (2, 1, 'Linha 02 - Esteira Asuan', 1, 1, 'Asuan', NULL, NULL, 7000, 1, 2, 0, 'D', '7', 1, 10, 0, 0),
    (3, 1, 'Linha 03 - Esteira Torfresma', 1, 1, 'Torfresma', NULL, 9103, 7000, 1, 2, 1, 'D', '7', 1, 10, 0, 0),
    (4, 2, 'Linha 04 - Esteira WR Automação', 1, 1, 'WR Automação', NULL, 9104, 7000, 1, 2, 0, 'D', '8', 1, 20, 0, 0),
    (5, 2, 'Linha 05 - Balança e Leitor', 1, 1, NULL, NULL, NULL, 3000, 1, 2, 0, 'D', '8', 1, 20, 0, 0);

INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES (:usuario, 1);
INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES (:usuario, 2);
INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES (:usuario, 3);
INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES (:usuario, 4);
INSERT INTO korva_pcp.usuario_linha_producao (usuario, id_linha_producao) VALUES (:usuario, 5);

INSERT INTO korva_pcp.processo (id_processo, descricao, agrupar) VALUES (1, 'Embalagem', 'EMB');

INSERT INTO korva_pcp.linha_producao_processo (id_linha_producao, id_processo, sequencia, pesagem_saida,
                                               codigo_almoxarifado) VALUES
    (1, 1, 1, 'M', 10),
    (2, 1, 1, 'M', 10),
    (3, 1, 1, 'M', 10),
    (4, 1, 1, 'M', 20),
    (5, 1, 1, 'M', 20);

-- ---------------------------------------------------------------------------------------------------------------
-- Today's production orders, their items and their running hours
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, prioridade, operacao, origem,
                                  data_programacao, id_linha_producao, codigo_almoxarifado)
VALUES (101, 1, 'OP do dia - Linha 01', 'A', 1, 'P', 'P', :hoje, 1, 10);
INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, prioridade, operacao, origem,
                                  data_programacao, id_linha_producao, codigo_almoxarifado)
VALUES (102, 1, 'OP do dia - Linha 02', 'A', 1, 'P', 'P', :hoje, 2, 10);
INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, prioridade, operacao, origem,
                                  data_programacao, id_linha_producao, codigo_almoxarifado)
VALUES (103, 1, 'OP do dia - Linha 03', 'A', 1, 'P', 'P', :hoje, 3, 10);
INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, prioridade, operacao, origem,
                                  data_programacao, id_linha_producao, codigo_almoxarifado)
VALUES (104, 2, 'OP do dia - Linha 04', 'A', 1, 'P', 'P', :hoje, 4, 20);
INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, prioridade, operacao, origem,
                                  data_programacao, id_linha_producao, codigo_almoxarifado)
VALUES (105, 2, 'OP do dia - Linha 05', 'A', 1, 'P', 'P', :hoje, 5, 20);

-- The second company's default order, without programming date, and a generic order of line 5 that only the
-- search by priority finds.
INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, prioridade, operacao, origem,
                                  data_programacao, id_linha_producao, codigo_almoxarifado)
VALUES (106, 2, 'OP padrão - Korva Sul', 'A', 2, 'P', 'P', NULL, NULL, 20);
INSERT INTO korva_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, descricao, situacao, prioridade, operacao, origem,
                                  data_programacao, id_linha_producao, codigo_almoxarifado)
VALUES (107, 2, 'OP de prioridade - Linha 05', 'A', 3, 'P', 'P', NULL, 5, 20);

-- Items: 1 000 boxes each (5 % tolerance), 1 to 40 pieces a box, weight limits from the product's gross weight
-- (70 % to 170 %), except where the item sets its own.
INSERT INTO korva_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, sequencial_produto, situacao,
                                       prioridade_producao, codigo_almoxarifado, id_parametro_lote, quantidade,
                                       tolerancia, tipo_unidade_medida, quantidade_produzida, qtd_minima_pecas,
                                       qtd_maxima_pecas, imprime_validade, id_idioma, id_layout_exp,
                                       fator_rastreabilidade_desossa) VALUES
    (1011, 101, 1, 'A', 1, 10, 1, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1012, 101, 2, 'A', 2, 10, 1, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1013, 101, 3, 'A', 3, 10, 1, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1021, 102, 1, 'A', 1, 10, 1, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1024, 102, 4, 'A', 2, 10, 1, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1032, 103, 2, 'A', 1, 10, 1, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1035, 103, 5, 'A', 2, 10, 1, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1041, 104, 1, 'A', 1, 20, 2, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1043, 104, 3, 'A', 2, 20, 2, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1051, 105, 1, 'A', 1, 20, 2, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1052, 105, 2, 'A', 2, 20, 2, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1054, 105, 4, 'A', 3, 20, 2, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1055, 105, 5, 'A', 4, 20, 2, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1),
    (1066, 106, 6, 'A', 1, 20, 2, 1000, 5, 'U', 0, 1, 2, 1, 1, 1, 1),
    (1073, 107, 3, 'A', 1, 20, 2, 1000, 5, 'U', 0, 1, 40, 1, 1, 1, 1);

-- Every line's one manual process packs every item: the station window selects a line's first manual process, and
-- an order item of another process (or of none) is no order for it.
UPDATE korva_pcp.item_tabela_pcp SET id_processo = 1;

-- Items with limits of their own: 10 to 30 pieces and 19.5 to 20.5 kg on line 4; 6 to 30 pieces and 10 to 16 kg
-- for product 1002 on line 5.
UPDATE korva_pcp.item_tabela_pcp SET qtd_minima_pecas = 10, qtd_maxima_pecas = 30, limite_minimo_peso = 19.5,
                                     limite_maximo_peso = 20.5
 WHERE id_item_tabela_pcp = 1041;
UPDATE korva_pcp.item_tabela_pcp SET qtd_minima_pecas = 6, qtd_maxima_pecas = 30, limite_minimo_peso = 10,
                                     limite_maximo_peso = 16
 WHERE id_item_tabela_pcp = 1052;

-- An export sales order of the second company: its destination (2) separates lots of 500 kg and takes the first
-- box, the last box and two drawn boxes of each lot as samples. Line 5's product 1005 (item 1055) is sold to it, so
-- the first box of 1005 read on line 5 is refused as a sample (ERROR_0020) until its collection is recorded.
INSERT INTO korva_ven.ordem_venda (id_ordem_venda, codigo_empresa, codigo_cliente, id_destino_abate, data_ordem,
                                   situacao)
VALUES (1, 2, NULL, 2, :hoje, 'A');
UPDATE korva_pcp.item_tabela_pcp SET id_ordem_venda = 1 WHERE id_item_tabela_pcp = 1055;

INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, data_inicio, data_fim, usuario)
VALUES (1, 101, :hoje, NULL, 'DEMO');
INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, data_inicio, data_fim, usuario)
VALUES (2, 102, :hoje, NULL, 'DEMO');
INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, data_inicio, data_fim, usuario)
VALUES (3, 103, :hoje, NULL, 'DEMO');
INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, data_inicio, data_fim, usuario)
VALUES (4, 104, :hoje, NULL, 'DEMO');
INSERT INTO korva_pcp.historico_horas_tabela_pcp (id_historico_horas, id_tabela_pcp, data_inicio, data_fim, usuario)
VALUES (5, 105, :hoje, NULL, 'DEMO');

-- ---------------------------------------------------------------------------------------------------------------
-- Pre-labels printed at boxing today (id_alfa: the seven characters an Aplipack conveyor reads)
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (10001, '0010001', 1, 1, 101, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (10002, '0010002', 1, 1, 101, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (10003, '0010003', 1, 2, 101, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (10004, '0010004', 1, 3, 101, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (20001, '0020001', 2, 1, 102, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (20002, '0020002', 2, 1, 102, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (20003, '0020003', 2, 4, 102, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (20004, '0020004', 2, 4, 102, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (30001, '0030001', 3, 2, 103, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (30002, '0030002', 3, 2, 103, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (30003, '0030003', 3, 5, 103, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (30004, '0030004', 3, 5, 103, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (40001, '0040001', 4, 1, 104, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (40002, '0040002', 4, 1, 104, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (40003, '0040003', 4, 3, 104, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (40004, '0040004', 4, 3, 104, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (50001, '0050001', 5, 1, 105, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (50002, '0050002', 5, 2, 105, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (50003, '0050003', 5, 4, 105, :agora, 'N');
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra) VALUES (50004, '0050004', 5, 5, 105, :agora, 'N');

-- A stock of free pre-labels on every line: N0101 to N0300, of the line's first product and order; on line 5, of the
-- products its documented boxes read: 50101 to 50200 of product 1002, 50201 to 50300 of product 1005.
WITH RECURSIVE n(i) AS (SELECT 101 FROM dual UNION ALL SELECT i + 1 FROM n WHERE i < 300)
INSERT INTO korva_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, sequencial_produto, id_tabela_pcp,
                                    data_criacao, amostra)
SELECT l.id_linha_producao * 10000 + n.i, '00' || CAST(l.id_linha_producao * 10000 + n.i AS varchar(10)),
       l.id_linha_producao, it.sequencial_produto, t.id_tabela_pcp, :agora, 'N'
  FROM n
  JOIN korva_pcp.linha_producao l ON l.id_linha_producao BETWEEN 1 AND 5
  JOIN korva_pcp.tabela_pcp t ON t.id_tabela_pcp = 100 + l.id_linha_producao
  JOIN korva_pcp.item_tabela_pcp it
    ON it.id_tabela_pcp = t.id_tabela_pcp
   AND ((l.id_linha_producao <> 5 AND it.prioridade_producao = 1)
     OR (l.id_linha_producao = 5 AND it.sequencial_produto = CASE WHEN n.i <= 200 THEN 2 ELSE 5 END));

-- ---------------------------------------------------------------------------------------------------------------
-- This station's peripherals, one row per company
-- ---------------------------------------------------------------------------------------------------------------

-- Scale model: a Toledo Prix 3 read by the generic interpreter.
INSERT INTO korva_pcp.balanca (id_balanca, nome_modelo_balanca, descricao, rotina, forma_envio_peso,
                               posicao_inicio_seq_pesagem, tamanho_seq_pesagem) VALUES
    (1, 'Toledo Prix 3', 'Balança de plataforma Toledo Prix 3', 'G', 0, 0, 0);

-- First company: conveyor lines only; the label printer, 203 dpi (the simulated network printer run-station.sh
-- starts on port 9100), and the tags of the Asuan PLC.
INSERT INTO korva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca,
                                         utiliza_estabilizacao_balanca, utiliza_estabilizacao_balancao,
                                         usa_spool_impressao_etiqueta, terminal_sem_porta_serial,
                                         porta_impressora_1, porta_impressora_2, resolucao_impressora_zebra,
                                         plc_tag_server, plc_tag_identificador, plc_tag_read_item1,
                                         plc_tag_write_item1)
VALUES (1, 1, :estacao, NULL, 1, 1, 0, 0, '127.0.0.1:9100', NULL, '1', 'Korva.Simulador.OPC',
        'Esteira.LeituraPronta', 'Esteira.Leitura', 'Esteira.EstacaoDisponivel');

-- Second company, the line with its own reader and scale, wired as tools/sim/demo-serial.sh wires the simulators:
-- the scale on COM1 sends STX, "S" (stable) or "M", a blank, six digits in grams and ETX; the reader on COM2 sends
-- the 25 characters of a box followed by CR LF (the line break inside the quotes of string_fim_leitor is CR LF).
-- Both at 9600 8N1.
INSERT INTO korva_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, estacao, balanca, armazena_buffer,
                                         porta, sleep, caracter_estab, utiliza_estabilizacao_balanca,
                                         utiliza_estabilizacao_balancao, tamanho_string, numero_decimais,
                                         inicio_string, fim_string, posicoes_peso, posicoes_estab,
                                         quantidade_verificacao_peso, variacao_verificacao_peso, bits_segundos,
                                         bits_dados, bits_parada, paridade, controle_fluxo, intervalo_peso,
                                         porta_leitor, tipo_leitor, string_fim_leitor, bits_segundos_leitor,
                                         bits_dados_leitor, bits_parada_leitor, paridade_leitor,
                                         controle_fluxo_leitor, enviar_feedback_leitor_serial,
                                         usa_spool_impressao_etiqueta, terminal_sem_porta_serial, porta_impressora_1,
                                         resolucao_impressora_zebra)
VALUES (2, 2, :estacao, 'Toledo Prix 3', 0, 'COM1', 0, 'S', 1, 1, 6, 3, 2, 3, 3, 1, 0, 0, 9600, 8, 1, 'Nenhum',
        'Nenhum', 0, 'COM2', 'SERIAL', '
', 9600, 8, 1, 'Nenhum', 'Nenhum', 0, 0, 0, '127.0.0.1:9100', '1');

-- Its scales: the line's platform scale on the serial port (the default) and a network scale that sends the same
-- frames (korva-sim-balanca --tcp 9105); from the network, a frame is the 8 characters after STX.
INSERT INTO korva_pcp.parametro_balanca_item (id_parametro_balanca_item, id_parametro_balanca, id_balanca,
                                              descricao_balanca, padrao, comunicacao, ip, ip_porta,
                                              detectar_porta_serial, porta, tamanho_buffer, inicio_string,
                                              fim_string, posicoes_estab, caracter_estab, posicoes_peso,
                                              tamanho_string, numero_decimais, utiliza_estabilizacao_balanca,
                                              protocolo_captura_peso) VALUES
    (1, 2, 1, 'Balança da Linha 05', 1, 'S', NULL, NULL, 0, 'COM1', 0, 2, 3, 1, 'S', 3, 6, 3, 1, 0),
    (2, 2, 1, 'Balança de rede da expedição', 0, 'I', '127.0.0.1', 9105, 0, NULL, 8, 2, 3, 1, 'S', 3, 6, 3, 1, 0);
