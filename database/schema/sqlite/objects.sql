-- Indexes, views, triggers and fixed rows of a SQLite plant. Runs after tables.sql on a connection with every
-- schema attached. A view or trigger of an attached schema sees only its own schema's tables, so their bodies
-- name tables unqualified. Routines are the C++ functions registered on each connection (SqlitePlantRoutines.cpp)
-- under the same flat names as PostgreSQL's, called unqualified. Every statement can run again.

-- ---------------------------------------------------------------------------------------------------------------
-- Views and triggers
-- ---------------------------------------------------------------------------------------------------------------

-- The companies the connected user may work for.
CREATE VIEW IF NOT EXISTS korva.empresas_permitidas AS
SELECT ue.codigo_empresa
  FROM usuario_empresa ue
 WHERE ue.usuario = usuario_banco();

-- A box deleted while its print is being cancelled leaves its record and the reason.
CREATE TRIGGER IF NOT EXISTS korva_pcp.trg_lote_entrada_nao_impressa
AFTER DELETE ON lote_entrada
FOR EACH ROW WHEN pkg_lote_entrada_get('v_cancelando_impressao') = '1'
BEGIN
    INSERT OR REPLACE INTO lote_entrada_nao_impressa
           (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao, peso, motivo, data_cancelamento,
            usuario)
    VALUES (OLD.id_lote_entrada, OLD.numero_caixa, OLD.sequencial_produto, OLD.id_linha_producao, OLD.peso,
            pkg_lote_entrada_get('v_motivo_nao_impressao'), sysdate(), usuario_banco()); END;

-- A second-copy log row without date or user gets the server's.
CREATE TRIGGER IF NOT EXISTS korva_pcp.trg_segunda_via_registro
AFTER INSERT ON segunda_via
FOR EACH ROW WHEN NEW.data_segunda_via IS NULL OR NEW.usuario IS NULL
BEGIN
    UPDATE segunda_via
       SET data_segunda_via = coalesce(data_segunda_via, sysdate()),
           usuario = coalesce(usuario, usuario_banco())
     WHERE rowid = NEW.rowid; END;

-- ---------------------------------------------------------------------------------------------------------------
-- Indexes for the station's frequent look-ups (the same as PostgreSQL's)
-- ---------------------------------------------------------------------------------------------------------------

CREATE INDEX IF NOT EXISTS korva.ix_clausula_in_chave ON clausula_in (chave);
CREATE UNIQUE INDEX IF NOT EXISTS korva_ven.ix_produto_codigo ON produto (codigo_produto);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_parametro_balanca_estacao ON parametro_balanca (estacao, codigo_empresa);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_parametro_balanca_item_pai ON parametro_balanca_item (id_parametro_balanca);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_pre_etiqueta_id_alfa ON pre_etiqueta (id_alfa);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_pre_etiqueta_lote ON pre_etiqueta (id_lote_separacao);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_producao_automatica_criacao ON producao_automatica (data_criacao);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_producao_automatica_pre_etq ON producao_automatica (id_pre_etiqueta);
-- Covers the item's produced count and weight that every box asks for, without reading the boxes' rows.
CREATE INDEX IF NOT EXISTS korva_pcp.ix_lote_entrada_item_producao ON lote_entrada (id_item_tabela_pcp, producao, peso);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_lote_entrada_caixa ON lote_entrada (numero_caixa);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_lote_entrada_tabela_pcp ON lote_entrada (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_item_tabela_pcp_ordem ON item_tabela_pcp (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_historico_horas_ordem ON historico_horas_tabela_pcp (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_lote_separacao_dia ON lote_separacao (data_lote, sequencial_produto);
CREATE INDEX IF NOT EXISTS korva_pcp.ix_conta_corrente_lote_lote ON conta_corrente_lote (id_lote_entrada);

