-- Rows every plant starts with.

-- The schema version tables.sql makes: the number of steps in schema/upgrades/.
INSERT INTO korva.versao_planta (versao) VALUES (1);

-- ---------------------------------------------------------------------------------------------------------------
-- Known error texts of both engines and what the user reads instead; one text for both engines, run once when a plant is created
-- ---------------------------------------------------------------------------------------------------------------

INSERT INTO korva.mensagem_erro (id_mensagem_erro, fragmento, mensagem) VALUES
    (1, 'duplicate key value violates unique constraint', 'Registro já cadastrado. Verifique os dados informados.'),
    (2, 'UNIQUE constraint failed', 'Registro já cadastrado. Verifique os dados informados.'),
    (3, 'violates foreign key constraint', 'O registro está ligado a outros registros e não pode ser alterado ou excluído.'),
    (4, 'FOREIGN KEY constraint failed', 'O registro está ligado a outros registros e não pode ser alterado ou excluído.'),
    (5, 'violates not-null constraint', 'Campo obrigatório não informado.'),
    (6, 'NOT NULL constraint failed', 'Campo obrigatório não informado.'),
    (7, 'value too long for type', 'Valor maior que o tamanho permitido para o campo.'),
    (8, 'numeric field overflow', 'Valor numérico fora do limite permitido para o campo.'),
    (9, 'division by zero', 'Divisão por zero no cálculo. Verifique os parâmetros do produto.'),
    (10, 'deadlock detected', 'Registro bloqueado por outra estação. Tente novamente.'),
    (11, 'database is locked', 'Banco de dados ocupado por outra estação. Tente novamente.'),
    (12, 'server closed the connection unexpectedly', 'A conexão com o banco de dados foi perdida. Reinicie o sistema.'),
    (13, 'CTB_ONLINE', 'Inconsistência na contabilização on-line. Verifique as inconsistências contábeis.');
