-- The station's day on the demo plant: boxes recorded on each line and the refusals an operator sees in the grid
-- (a box read twice, a weight below the order's limit, conveyor read failures, a bad reader text, a general
-- error). Runs after demo.sql with the same bound values, each used at most once per statement.
--
-- Boxes take ids far above their sequence. Production rows take theirs from the sequence, so that the rows the
-- station records next follow them. Read strings: product code (9), pre-label (10), temperature, line type, a
-- filler, pieces (2), a separator, then the weight in grams and "g". Pre-labels N0001 to N0003 of lines 1, 2, 3
-- and 5 are used up here; N0004 (and 50002 to 50004) are still free, as is the stock N0101 to N0300.

-- ---------------------------------------------------------------------------------------------------------------
-- Recorded boxes
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao,
                                    nome_terminal, data_producao, data_etiqueta, peso, quantidade, tara_total,
                                    tara_embalagem, tara_caixa, tipo_embalagem, tipo_movimento, especie_movimento,
                                    codigo_almoxarifado, id_parametro_lote, id_tabela_pcp, id_item_tabela_pcp,
                                    id_idioma, origem, codigo_sif, producao, usuario_criacao)
VALUES (900001, '90000001007', 1, 1, :estacao, :hoje, :agora, 19.850, 18, 0.450, 0, 0.450, 1, 1, 'PRD', 10, 1,
        101, 1011, 1, 'P', 1234, 1, :usuario);
INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao,
                                    nome_terminal, data_producao, data_etiqueta, peso, quantidade, tara_total,
                                    tara_embalagem, tara_caixa, tipo_embalagem, tipo_movimento, especie_movimento,
                                    codigo_almoxarifado, id_parametro_lote, id_tabela_pcp, id_item_tabela_pcp,
                                    id_idioma, origem, codigo_sif, producao, usuario_criacao)
VALUES (900002, '90000002007', 1, 1, :estacao, :hoje, :agora, 20.120, 17, 0.450, 0, 0.450, 1, 1, 'PRD', 10, 1,
        101, 1011, 1, 'P', 1234, 1, :usuario);
INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao,
                                    nome_terminal, data_producao, data_etiqueta, peso, quantidade, tara_total,
                                    tara_embalagem, tara_caixa, tipo_embalagem, tipo_movimento, especie_movimento,
                                    codigo_almoxarifado, id_parametro_lote, id_tabela_pcp, id_item_tabela_pcp,
                                    id_idioma, origem, codigo_sif, producao, usuario_criacao)
VALUES (900003, '90000003007', 2, 1, :estacao, :hoje, :agora, 14.960, 22, 0.450, 0, 0.450, 1, 1, 'PRD', 10, 1,
        101, 1012, 1, 'P', 1234, 1, :usuario);
INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao,
                                    nome_terminal, data_producao, data_etiqueta, peso, quantidade, tara_total,
                                    tara_embalagem, tara_caixa, tipo_embalagem, tipo_movimento, especie_movimento,
                                    codigo_almoxarifado, id_parametro_lote, id_tabela_pcp, id_item_tabela_pcp,
                                    id_idioma, origem, codigo_sif, producao, usuario_criacao)
VALUES (900004, '90000004007', 1, 2, :estacao, :hoje, :agora, 20.040, 18, 0.450, 0, 0.450, 1, 1, 'PRD', 10, 1,
        102, 1021, 1, 'P', 1234, 1, :usuario);
INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao,
                                    nome_terminal, data_producao, data_etiqueta, peso, quantidade, tara_total,
                                    tara_embalagem, tara_caixa, tipo_embalagem, tipo_movimento, especie_movimento,
                                    codigo_almoxarifado, id_parametro_lote, id_tabela_pcp, id_item_tabela_pcp,
                                    id_idioma, origem, codigo_sif, producao, usuario_criacao)
VALUES (900005, '90000005007', 2, 3, :estacao, :hoje, :agora, 15.020, 21, 0.450, 0, 0.450, 1, 1, 'PRD', 10, 1,
        103, 1032, 1, 'P', 1234, 1, :usuario);
INSERT INTO korva_pcp.lote_entrada (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao,
                                    nome_terminal, data_producao, data_etiqueta, peso, quantidade, tara_total,
                                    tara_embalagem, tara_caixa, tipo_embalagem, tipo_movimento, especie_movimento,
                                    codigo_almoxarifado, id_parametro_lote, id_tabela_pcp, id_item_tabela_pcp,
                                    id_idioma, origem, codigo_sif, producao, usuario_criacao)
VALUES (900006, '900006', 1, 5, :estacao, :hoje, :agora, 19.700, 16, 0.450, 0, 0.450, 1, 1, 'PRD', 20, 2, 105,
        1051, 1, 'P', 4321, 1, :usuario);

-- ---------------------------------------------------------------------------------------------------------------
-- The day's automatic-production rows, oldest first
-- ---------------------------------------------------------------------------------------------------------------

-- Line 01, Aplipack: two boxes, the first one read again, a read failure, a third box.
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 1, 10001, 900001, 101, :hoje, :agora, :usuario,
        '0000010010000010001CD018%20300g', 'Gerado Lote Entrada', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 1, 10002, 900002, 101, :hoje, :agora, :usuario,
        '0000010010000010002CD017%20570g', 'Gerado Lote Entrada', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 1, 10001, NULL, NULL, NULL, :agora, :usuario,
        '0000010010000010001CD018%20300g', 'ERROR_0005: Código com etiqueta de caixa gerada (Caixa já utilizada)', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 1, NULL, NULL, NULL, NULL, :agora, :usuario, 'NO LEIDO',
        'ERROR_0023: Não leitura de pré-etiqueta na Aplipack', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 1, 10003, 900003, 101, :hoje, :agora, :usuario,
        '0000010020000010003CD022%15410g', 'Gerado Lote Entrada', 1);

-- Line 02, Asuan: a box, then the same reading again.
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 2, 20001, 900004, 102, :hoje, :agora, :usuario,
        '0000010010000020001CD018%20490g', 'Gerado Lote Entrada', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 2, NULL, NULL, NULL, NULL, :agora, :usuario, NULL,
        'ERROR_0001: Não leitura de pré-etiqueta na balança', 1);

-- Line 03, Torfresma: a box, a light box refused against its order, a reader time-out.
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 3, 30001, 900005, 103, :hoje, :agora, :usuario,
        '0000010020000030001CD021%15470g', 'Gerado Lote Entrada', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 3, 30002, NULL, 103, :hoje, :agora, :usuario,
        '0000010020000030002CD020%08210g', 'ERROR_0008: Peso abaixo do permitido', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 3, NULL, NULL, NULL, NULL, :agora, :usuario, 'ERRO1',
        'ERROR_0024: Timeout do leitor (ERRO1) Torfresma', 1);

-- Line 04, WR Automação: a reader time-out, then the connection dropped in the middle of a box.
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 4, NULL, NULL, NULL, NULL, :agora, :usuario, 'NO READ',
        'ERROR_0028: Timeout do leitor (No Read) WR', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 4, 40001, NULL, NULL, NULL, :agora, :usuario,
        '0000010010000040001CD018%20110g',
        'ERROR_9999: Erro geral-A conexão com o banco de dados foi perdida. Reinicie o sistema.', 1);

-- Line 05, own reader and scale: a box, no stable weight, a short reader text, an unknown pre-label.
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 5, 50001, 900006, 105, :hoje, :agora, :usuario,
        '0000010010000050001CD016%20150g', 'Gerado Lote Entrada', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 5, 50002, NULL, NULL, NULL, :agora, :usuario,
        '0000010020000050002CD020%00000g', 'ERROR_0002: Não leitura de peso na balança', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 5, NULL, NULL, NULL, NULL, :agora, :usuario, NULL,
        'ERROR_0019: Layout de etiqueta com diferença no tamanho de caracteres permitidos.: 00000100200000', 1);
INSERT INTO korva_pcp.producao_automatica (id_producao_automatica, id_linha_producao, id_pre_etiqueta,
                                           id_lote_entrada, id_tabela_pcp, data_producao, data_criacao,
                                           usuario_criacao, string_plc, mensagem_erro, origem_automatica)
VALUES (nextval('korva_pcp.sq_producao_automatica'), 5, NULL, NULL, NULL, NULL, :agora, :usuario,
        '0000010010000099999CD018%20000g', 'ERROR_0004: Código não gerado no encaixotamento (Caixa não existe)', 1);
