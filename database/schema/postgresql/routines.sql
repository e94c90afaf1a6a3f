-- Server routines, views, triggers and indexes of a PostgreSQL plant. Runs after tables.sql; every statement
-- can run again (CREATE OR REPLACE, IF NOT EXISTS, ON CONFLICT), so an upgrade simply replays the file.
--
-- Routines keep flat names (package and routine joined by "_") so that, with the connection's search_path,
-- statements call them unqualified exactly as a SQLite plant's C++ routines are called. SqlitePlantRoutines.cpp
-- holds the same routines for SQLite and must give the same results.
--
-- Session values (company, pkg_lote_entrada variables) live in custom settings set with set_config(..., false):
-- they belong to the connection, survive commits and are gone when it closes. An empty setting reads as null.

-- ---------------------------------------------------------------------------------------------------------------
-- Helpers every statement may use
-- ---------------------------------------------------------------------------------------------------------------

-- The server's wall clock (not the transaction's start), to the millisecond, in its local time.
CREATE OR REPLACE FUNCTION public.sysdate() RETURNS timestamp
LANGUAGE sql VOLATILE AS $$
    SELECT clock_timestamp()::timestamp(3)
$$;

-- The user the connection logged in as, upper case: SET ROLE does not change who is working.
CREATE OR REPLACE FUNCTION public.usuario_banco() RETURNS varchar
LANGUAGE sql STABLE AS $$
    SELECT upper(trim(session_user::text))::varchar
$$;

CREATE OR REPLACE VIEW public.dual AS SELECT 'X'::varchar(1) AS dummy;

-- ---------------------------------------------------------------------------------------------------------------
-- korva
-- ---------------------------------------------------------------------------------------------------------------

-- Session formats: dates travel as ISO text in both directions.
CREATE OR REPLACE FUNCTION korva.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('datestyle', 'ISO, DMY', false);
END
$$;

CREATE OR REPLACE FUNCTION korva.pkg_korva_set_empresa(p_codigo_empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('korva.empresa', coalesce(trim_scale(p_codigo_empresa)::text, ''), false);
END
$$;

-- Null until the session set a company.
CREATE OR REPLACE FUNCTION korva.pkg_korva_get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT nullif(current_setting('korva.empresa', true), '')::numeric
$$;

-- The user's message for a raw error text: the message of the longest known fragment the text contains
-- (ties: the lowest id); an unknown text comes back unchanged.
CREATE OR REPLACE FUNCTION korva.pkg_erro_mensagem_erro(p_erro text) RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT coalesce((SELECT m.mensagem
                       FROM korva.mensagem_erro m
                      WHERE m.fragmento <> ''
                        AND strpos(p_erro, m.fragmento) > 0
                      ORDER BY length(m.fragmento) DESC, m.id_mensagem_erro
                      LIMIT 1),
                    p_erro)
$$;

-- The companies the connected user may work for.
CREATE OR REPLACE VIEW korva.empresas_permitidas AS
SELECT ue.codigo_empresa
  FROM korva.usuario_empresa ue
 WHERE ue.usuario = public.usuario_banco();

-- ---------------------------------------------------------------------------------------------------------------
-- korva_fis
-- ---------------------------------------------------------------------------------------------------------------

-- Copies the user's pending accounting inconsistencies into the list the inconsistency window shows, replacing
-- what the list held for that user.
CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil_grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM korva_fis.inconsistencia_contabilizacao WHERE usuario = public.usuario_banco();
    INSERT INTO korva_fis.inconsistencia_contabilizacao
           (codigo_empresa, data, chave, especie, documento, descricao_erro, usuario)
    SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro, p.usuario
      FROM korva_fis.inconsistencia_contabil_pendente p
     WHERE p.usuario = public.usuario_banco()
     ORDER BY p.id_inconsistencia;
END
$$;

-- Forgets the user's pending inconsistencies once they have been shown.
CREATE OR REPLACE FUNCTION korva_fis.pkg_inconsistencia_contabil_zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM korva_fis.inconsistencia_contabil_pendente WHERE usuario = public.usuario_banco();
END
$$;

-- ---------------------------------------------------------------------------------------------------------------
-- korva_ven
-- ---------------------------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION korva_ven.pkg_layout_exp_setar_data_utilizacao(p_id_layout_exp numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE korva_ven.layout_exp SET data_utilizacao = public.sysdate() WHERE id_layout_exp = p_id_layout_exp;
END
$$;

-- Gross weight of a packed product: net weight, plus the box tare for each box (the order's tare when it has
-- one, else the packaging's), plus the plastic wrap of each piece when the packaging uses it. Nulls count as 0;
-- an unknown product has no packaging. Rounded to grams.
CREATE OR REPLACE FUNCTION korva_ven.peso_bruto_produto(p_sequencial_produto numeric, p_peso_liquido numeric,
                                                        p_quantidade_pecas numeric, p_quantidade_caixas numeric,
                                                        p_tara_ordem numeric) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_peso_embalagem numeric := 0;
    v_utiliza_plastico integer := 0;
    v_peso_plastico numeric := 0;
    v_tara_caixa numeric;
BEGIN
    SELECT coalesce(e.peso_embalagem, 0), coalesce(e.utiliza_embalagem_plastica, 0),
           coalesce(e.peso_embalagem_plastica, 0)
      INTO v_peso_embalagem, v_utiliza_plastico, v_peso_plastico
      FROM korva_ven.produto p
      JOIN korva_ven.embalagem e ON e.id_embalagem = p.id_embalagem
     WHERE p.sequencial_produto = p_sequencial_produto;
    IF NOT FOUND THEN
        v_peso_embalagem := 0;
        v_utiliza_plastico := 0;
        v_peso_plastico := 0;
    END IF;
    v_tara_caixa := CASE WHEN coalesce(p_tara_ordem, 0) > 0 THEN p_tara_ordem ELSE v_peso_embalagem END;
    RETURN round(coalesce(p_peso_liquido, 0)
                 + v_tara_caixa * coalesce(p_quantidade_caixas, 0)
                 + CASE WHEN v_utiliza_plastico = 1 THEN v_peso_plastico * coalesce(p_quantidade_pecas, 0) ELSE 0 END,
                 3);
END
$$;

-- ---------------------------------------------------------------------------------------------------------------
-- korva_pcp
-- ---------------------------------------------------------------------------------------------------------------

-- Stores the serial port found for a scale item, as given.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_parametro_balanca_item_setar_porta_serial_balanca(
    p_id_parametro_balanca_item numeric, p_porta text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE korva_pcp.parametro_balanca_item
       SET porta = p_porta
     WHERE id_parametro_balanca_item = p_id_parametro_balanca_item;
END
$$;

-- State of a production order from its hours history: null for an unknown order, 'Concluída' for a concluded
-- one, 'Não Iniciada' without history, 'Iniciada' while its latest run is open, 'Parada' when it is closed.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_historico_horas_tabela_pcp_situacao_tabela_pcp(p_id_tabela_pcp numeric)
    RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_situacao varchar(1);
    v_fim timestamp;
BEGIN
    SELECT t.situacao INTO v_situacao FROM korva_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    IF v_situacao = 'C' THEN
        RETURN 'Concluída';
    END IF;
    SELECT h.data_fim INTO v_fim
      FROM korva_pcp.historico_horas_tabela_pcp h
     WHERE h.id_tabela_pcp = p_id_tabela_pcp
     ORDER BY h.data_inicio DESC, h.id_historico_horas DESC
     LIMIT 1;
    IF NOT FOUND THEN
        RETURN 'Não Iniciada';
    END IF;
    RETURN CASE WHEN v_fim IS NULL THEN 'Iniciada' ELSE 'Parada' END;
END
$$;

-- Of an order whose latest run is open: 'S' when the run started on the server's current day, 'A' when it was
-- carried over from an earlier day. Null when no run is open.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_historico_horas_tabela_pcp_situacao_historico(p_id_tabela_pcp numeric)
    RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_inicio timestamp;
    v_fim timestamp;
BEGIN
    SELECT h.data_inicio, h.data_fim INTO v_inicio, v_fim
      FROM korva_pcp.historico_horas_tabela_pcp h
     WHERE h.id_tabela_pcp = p_id_tabela_pcp
     ORDER BY h.data_inicio DESC, h.id_historico_horas DESC
     LIMIT 1;
    IF NOT FOUND OR v_fim IS NOT NULL THEN
        RETURN NULL;
    END IF;
    RETURN CASE WHEN v_inicio::date = public.sysdate()::date THEN 'S' ELSE 'A' END;
END
$$;

-- 1 when the order may be produced on the line now: it has no shift restriction there, or one of its shifts
-- holds the server's time of day. 0 otherwise. The third argument is the kind of check ('I', now); every
-- kind is answered the same way.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_linha_producao_visualizaopturno(p_id_tabela_pcp numeric,
                                                                         p_id_linha_producao numeric,
                                                                         p_tipo text) RETURNS integer
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_hora varchar(5) := to_char(public.sysdate(), 'HH24:MI');
BEGIN
    IF NOT EXISTS (SELECT 1 FROM korva_pcp.tabela_pcp_turno tt
                    WHERE tt.id_tabela_pcp = p_id_tabela_pcp AND tt.id_linha_producao = p_id_linha_producao) THEN
        RETURN 1;
    END IF;
    IF EXISTS (SELECT 1
                 FROM korva_pcp.tabela_pcp_turno tt
                 JOIN korva_pcp.turno t ON t.id_turno = tt.id_turno
                WHERE tt.id_tabela_pcp = p_id_tabela_pcp
                  AND tt.id_linha_producao = p_id_linha_producao
                  AND CASE WHEN t.hora_inicio COLLATE "C" < t.hora_fim COLLATE "C"
                           THEN v_hora COLLATE "C" >= t.hora_inicio AND v_hora COLLATE "C" < t.hora_fim
                           ELSE v_hora COLLATE "C" >= t.hora_inicio OR v_hora COLLATE "C" < t.hora_fim END) THEN
        RETURN 1;
    END IF;
    RETURN 0;
END
$$;

-- Lot label text from a format picture. Runs of these capital letters are replaced, any other character is
-- copied: D day, M month, J day of the year (each zero-padded to the run's length), A year (its last n digits
-- for a run of n < 4, else zero-padded), S lot sequence and P product code (zero-padded to the run's length,
-- never cut). An empty format means 'DDMMAA-SSS'; a null date gives null.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_lote_separacao_etiqueta_lote(p_data_lote timestamp, p_codigo_produto text,
                                                                      p_sequencia_lote numeric, p_formato text)
    RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_formato text := coalesce(nullif(p_formato, ''), 'DDMMAA-SSS');
    v_resultado text := '';
    v_i integer := 1;
    v_n integer;
    v_c text;
    v_valor text;
BEGIN
    IF p_data_lote IS NULL THEN
        RETURN NULL;
    END IF;
    WHILE v_i <= length(v_formato) LOOP
        v_c := substr(v_formato, v_i, 1);
        v_n := 1;
        WHILE v_i + v_n <= length(v_formato) AND substr(v_formato, v_i + v_n, 1) = v_c LOOP
            v_n := v_n + 1;
        END LOOP;
        v_valor := CASE v_c
                       WHEN 'D' THEN extract(day FROM p_data_lote)::integer::text
                       WHEN 'M' THEN extract(month FROM p_data_lote)::integer::text
                       WHEN 'J' THEN extract(doy FROM p_data_lote)::integer::text
                       WHEN 'A' THEN extract(year FROM p_data_lote)::integer::text
                       WHEN 'S' THEN trunc(coalesce(p_sequencia_lote, 0))::bigint::text
                       WHEN 'P' THEN trim(coalesce(p_codigo_produto, ''))
                   END;
        IF v_valor IS NULL THEN
            v_valor := repeat(v_c, v_n);
        ELSIF v_c = 'A' AND v_n < 4 THEN
            v_valor := right(lpad(v_valor, 4, '0'), v_n);
        ELSIF length(v_valor) < v_n THEN
            v_valor := lpad(v_valor, v_n, '0');
        END IF;
        v_resultado := v_resultado || v_valor;
        v_i := v_i + v_n;
    END LOOP;
    RETURN v_resultado;
END
$$;

-- pkg_lote_entrada's session variables: v_cancelando_impressao ('1' while a box is deleted because its label
-- was not printed) and v_motivo_nao_impressao (why). Values are text; other names are refused.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_lote_entrada_set(p_nome text, p_valor text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF lower(coalesce(p_nome, '')) NOT IN ('v_cancelando_impressao', 'v_motivo_nao_impressao') THEN
        RAISE EXCEPTION 'pkg_lote_entrada: variável % não existe', p_nome;
    END IF;
    PERFORM set_config('pkg_lote_entrada.' || lower(p_nome), coalesce(p_valor, ''), false);
END
$$;

CREATE OR REPLACE FUNCTION korva_pcp.pkg_lote_entrada_get(p_nome text) RETURNS text
LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF lower(coalesce(p_nome, '')) NOT IN ('v_cancelando_impressao', 'v_motivo_nao_impressao') THEN
        RAISE EXCEPTION 'pkg_lote_entrada: variável % não existe', p_nome;
    END IF;
    RETURN nullif(current_setting('pkg_lote_entrada.' || lower(p_nome), true), '');
END
$$;

-- A box deleted while its print is being cancelled leaves its record and the reason.
CREATE OR REPLACE FUNCTION korva_pcp.trg_lote_entrada_nao_impressa() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF korva_pcp.pkg_lote_entrada_get('v_cancelando_impressao') = '1' THEN
        INSERT INTO korva_pcp.lote_entrada_nao_impressa
               (id_lote_entrada, numero_caixa, sequencial_produto, id_linha_producao, peso, motivo,
                data_cancelamento, usuario)
        VALUES (OLD.id_lote_entrada, OLD.numero_caixa, OLD.sequencial_produto, OLD.id_linha_producao, OLD.peso,
                korva_pcp.pkg_lote_entrada_get('v_motivo_nao_impressao'), public.sysdate(), public.usuario_banco())
        ON CONFLICT (id_lote_entrada) DO UPDATE
           SET numero_caixa = EXCLUDED.numero_caixa, sequencial_produto = EXCLUDED.sequencial_produto,
               id_linha_producao = EXCLUDED.id_linha_producao, peso = EXCLUDED.peso, motivo = EXCLUDED.motivo,
               data_cancelamento = EXCLUDED.data_cancelamento, usuario = EXCLUDED.usuario;
    END IF;
    RETURN OLD;
END
$$;

CREATE OR REPLACE TRIGGER trg_lote_entrada_nao_impressa
    AFTER DELETE ON korva_pcp.lote_entrada
    FOR EACH ROW EXECUTE FUNCTION korva_pcp.trg_lote_entrada_nao_impressa();

-- A second-copy log row without date or user gets the server's.
CREATE OR REPLACE FUNCTION korva_pcp.trg_segunda_via_registro() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.data_segunda_via := coalesce(NEW.data_segunda_via, public.sysdate());
    NEW.usuario := coalesce(NEW.usuario, public.usuario_banco());
    RETURN NEW;
END
$$;

CREATE OR REPLACE TRIGGER trg_segunda_via_registro
    BEFORE INSERT ON korva_pcp.segunda_via
    FOR EACH ROW EXECUTE FUNCTION korva_pcp.trg_segunda_via_registro();

-- Enters a lot in the lot account (stock ledger). Arguments in the caller's order: lot, five document
-- references (invoice, invoice item, loading order, pallet, requisition), product, stock room, box number,
-- movement date, weight, lot of origin, movement type and species, note, 'E' entry or 'S' exit, reversal flag.
CREATE OR REPLACE FUNCTION korva_pcp.pkg_conta_corrente_lote_incluir(
    p_id_lote_entrada numeric, p_id_nota_fiscal numeric, p_id_item_nota_fiscal numeric,
    p_id_ordem_carregamento numeric, p_id_pallet numeric, p_id_requisicao numeric,
    p_sequencial_produto numeric, p_codigo_almoxarifado numeric, p_numero_caixa text,
    p_data_movimento timestamp, p_peso numeric, p_id_lote_origem numeric,
    p_tipo_movimento numeric, p_especie_movimento text, p_observacao text,
    p_entrada_saida text, p_estorno numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO korva_pcp.conta_corrente_lote
           (id_conta_corrente_lote, id_lote_entrada, id_nota_fiscal, id_item_nota_fiscal, id_ordem_carregamento,
            id_pallet, id_requisicao, sequencial_produto, codigo_almoxarifado, numero_caixa, data_movimento, peso,
            id_lote_origem, tipo_movimento, especie_movimento, observacao, entrada_saida, estorno, data_criacao,
            usuario_criacao)
    VALUES (nextval('korva_pcp.sq_conta_corrente_lote'), p_id_lote_entrada, p_id_nota_fiscal, p_id_item_nota_fiscal,
            p_id_ordem_carregamento, p_id_pallet, p_id_requisicao, p_sequencial_produto, p_codigo_almoxarifado,
            p_numero_caixa, p_data_movimento, p_peso, p_id_lote_origem, p_tipo_movimento, p_especie_movimento,
            p_observacao, p_entrada_saida, coalesce(p_estorno, 0), public.sysdate(), public.usuario_banco());
END
$$;

-- ---------------------------------------------------------------------------------------------------------------
-- Indexes for the station's frequent look-ups
-- ---------------------------------------------------------------------------------------------------------------

CREATE UNIQUE INDEX IF NOT EXISTS ix_produto_codigo ON korva_ven.produto (codigo_produto);
CREATE INDEX IF NOT EXISTS ix_parametro_balanca_estacao ON korva_pcp.parametro_balanca (estacao, codigo_empresa);
CREATE INDEX IF NOT EXISTS ix_parametro_balanca_item_pai ON korva_pcp.parametro_balanca_item (id_parametro_balanca);
CREATE INDEX IF NOT EXISTS ix_pre_etiqueta_id_alfa ON korva_pcp.pre_etiqueta (id_alfa);
CREATE INDEX IF NOT EXISTS ix_pre_etiqueta_lote ON korva_pcp.pre_etiqueta (id_lote_separacao);
CREATE INDEX IF NOT EXISTS ix_producao_automatica_criacao ON korva_pcp.producao_automatica (data_criacao);
CREATE INDEX IF NOT EXISTS ix_producao_automatica_pre_etq ON korva_pcp.producao_automatica (id_pre_etiqueta);
-- Covers the item's produced count and weight that every box asks for, without reading the boxes' rows.
CREATE INDEX IF NOT EXISTS ix_lote_entrada_item_producao ON korva_pcp.lote_entrada (id_item_tabela_pcp, producao, peso);
CREATE INDEX IF NOT EXISTS ix_lote_entrada_caixa ON korva_pcp.lote_entrada (numero_caixa);
CREATE INDEX IF NOT EXISTS ix_lote_entrada_tabela_pcp ON korva_pcp.lote_entrada (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS ix_item_tabela_pcp_ordem ON korva_pcp.item_tabela_pcp (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS ix_historico_horas_ordem ON korva_pcp.historico_horas_tabela_pcp (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS ix_lote_separacao_dia ON korva_pcp.lote_separacao (data_lote, sequencial_produto);
CREATE INDEX IF NOT EXISTS ix_conta_corrente_lote_lote ON korva_pcp.conta_corrente_lote (id_lote_entrada);


-- ---------------------------------------------------------------------------------------------------------------
-- Rows private to a session. Stations share this server: one host's DBSync must never read or consume another's
-- session rows, and one station's IN-lists must never meet another's. Such a table keeps its rows under a key of the
-- connection that wrote them, and a view of the table's old name shows (and lets write and delete) only the calling
-- connection's rows. The key is made on the connection's first use and kept in its settings: backend process ids
-- are reused, so a host that crashed could otherwise hand its rows to the next station that gets its id.
-- ---------------------------------------------------------------------------------------------------------------

CREATE OR REPLACE FUNCTION korva.sessao_korva() RETURNS text
LANGUAGE plpgsql AS $$
DECLARE
    v_sessao text := current_setting('korva.sessao', true);
BEGIN
    IF v_sessao IS NULL OR v_sessao = '' THEN
        v_sessao := gen_random_uuid()::text;
        PERFORM set_config('korva.sessao', v_sessao, false);
    END IF;
    RETURN v_sessao;
END
$$;

DO $$
BEGIN
    IF EXISTS (SELECT 1 FROM pg_tables WHERE schemaname = 'korva' AND tablename = 'korva_session') THEN
        ALTER TABLE korva.korva_session RENAME TO korva_session_linhas;
        ALTER TABLE korva.korva_session_linhas ADD COLUMN sessao text NOT NULL DEFAULT korva.sessao_korva();
        CREATE INDEX ix_korva_session_sessao ON korva.korva_session_linhas (sessao);
    END IF;
    IF EXISTS (SELECT 1 FROM pg_tables WHERE schemaname = 'korva' AND tablename = 'clausula_in') THEN
        ALTER TABLE korva.clausula_in RENAME TO clausula_in_linhas;
        ALTER TABLE korva.clausula_in_linhas ADD COLUMN sessao text NOT NULL DEFAULT korva.sessao_korva();
        CREATE INDEX ix_clausula_in_sessao_chave ON korva.clausula_in_linhas (sessao, chave);
    END IF;
END
$$;

CREATE OR REPLACE VIEW korva.korva_session AS
    SELECT name, c_value, n_value FROM korva.korva_session_linhas WHERE sessao = korva.sessao_korva();

CREATE OR REPLACE VIEW korva.clausula_in AS
    SELECT chave, numero, data, caracter FROM korva.clausula_in_linhas WHERE sessao = korva.sessao_korva();

-- ---------------------------------------------------------------------------------------------------------------
-- The plant's page (korva-painel)
-- ---------------------------------------------------------------------------------------------------------------

-- The page listens on "korva_producao": every committed insert of box outcomes wakes it (one notice a
-- transaction, sent when it commits; none for a transaction rolled back).
CREATE OR REPLACE FUNCTION korva_pcp.avisar_producao_automatica() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM pg_notify('korva_producao', '');
    RETURN NULL;
END
$$;

CREATE OR REPLACE TRIGGER tr_producao_automatica_aviso
    AFTER INSERT ON korva_pcp.producao_automatica
    FOR EACH STATEMENT EXECUTE FUNCTION korva_pcp.avisar_producao_automatica();

-- The page's role: logs in, reads only the tables the page shows, and every transaction it starts is read-only.
-- Created when missing; a non-empty password replaces the role's. Runs with the caller's rights (a role that may
-- create roles); names and password go through format() quoting.
CREATE OR REPLACE FUNCTION korva.painel_papel_leitura(p_papel text, p_senha text) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = p_papel) THEN
        EXECUTE format('CREATE ROLE %I LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOINHERIT', p_papel);
    END IF;
    IF coalesce(p_senha, '') <> '' THEN
        EXECUTE format('ALTER ROLE %I PASSWORD %L', p_papel, p_senha);
    END IF;
    EXECUTE format('ALTER ROLE %I SET default_transaction_read_only = on', p_papel);
    EXECUTE format('GRANT USAGE ON SCHEMA korva, korva_pcp, korva_ven TO %I', p_papel);
    EXECUTE format('GRANT SELECT ON public.dual, korva_pcp.linha_producao, korva_pcp.producao_automatica,'
                   ' korva_pcp.lote_entrada, korva_ven.produto TO %I', p_papel);
END
$$;
REVOKE ALL ON FUNCTION korva.painel_papel_leitura(text, text) FROM PUBLIC;
