// The plant's server routines for SQLite: the same flat names, arguments and results as the PL/pgSQL routines of
// schema/postgresql/routines.sql. Keep both sides in step: a statement must give the same answer on either engine.

#include "SqliteSession.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <sqlite3.h>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace korva::db::sqlite {

namespace {

// ---- argument conversions, as PostgreSQL casts the values a statement hands to a routine's parameters ----

std::optional<double> numberOf(sqlite3_value *value)
{
    // A null argument gives no number, which callers either pass on as null or replace with 0.
    const QVariant v = argument(value);
    if (v.isNull())
        return std::nullopt;
    // Integers and reals are taken as they are; any other value, such as text " 12.5 ", is trimmed
    // and parsed, and text that is not a number throws PostgreSQL's error text.
    if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double)
        return v.toDouble();
    bool ok = false;
    const double number = v.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw std::runtime_error("invalid input syntax for type numeric: \"" + v.toString().toStdString() + "\"");
    return number;
}

// A number as it is stored: whole values as integers, like SQLite's numeric affinity keeps them.
QVariant numberValue(const std::optional<double> &number)
{
    if (!number)
        return {};
    // Whole values below 9e15 in magnitude, where every whole double is exact, become integers:
    // 12.0 gives 12, while 12.5 stays a double.
    if (std::trunc(*number) == *number && std::abs(*number) < 9.0e15)
        return QVariant(qlonglong(*number));
    return QVariant(*number);
}

QVariant numberArgument(sqlite3_value *value)
{
    return numberValue(numberOf(value));
}

QVariant textArgument(sqlite3_value *value)
{
    const QVariant v = argument(value);
    // Any non-null value is handed on as its text, so 5 becomes "5".
    return v.isNull() ? QVariant() : QVariant(v.toString());
}

std::optional<QDateTime> dateTimeOf(sqlite3_value *value)
{
    const QVariant v = argument(value);
    if (v.isNull())
        return std::nullopt;
    const QString text = v.toString().trimmed();
    // Formats are tried in order and the first valid parse wins; a bare date falls to the last
    // format and becomes midnight. Text that matches none of them throws.
    for (const char *format : { "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz",
             "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd" }) {
        const QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(format));
        if (parsed.isValid())
            return parsed;
    }
    throw std::runtime_error("invalid input syntax for type timestamp: \"" + text.toStdString() + "\"");
}

// PostgreSQL's trim(): spaces only.
QString trimSpaces(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Only U+0020 is removed, so tabs or newlines at either end stay, unlike QString::trimmed.
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// numeric rounding (halves away from zero) of a double: first drop the binary noise below the ninth decimal,
// so that 20.4505 stored as 20.45049999... still rounds up as the exact decimal does.
double roundTo(double value, int decimals)
{
    const double scale = std::pow(10.0, decimals);
    // For 20.4505 to 3 decimals: scale is 1000, 20450.4999... is cleaned to 20450.5, std::round
    // takes it away from zero to 20451, and the result is 20.451.
    const double clean = std::round(value * scale * 1.0e6) / 1.0e6;
    return std::round(clean) / scale;
}

QList<QVariantList> runHere(sqlite3_context *ctx, const char *sql, const QVariantList &args = {})
{
    // Runs on the same connection as the calling statement.
    return run(connectionOf(ctx), QString::fromUtf8(sql), args);
}

// ---- korva ----

void setNlsParameters(sqlite3_context *ctx, int, sqlite3_value **)
{
    // A SQLite plant already keeps every date as ISO text; nothing to set.
    setResult(ctx, QVariant());
}

// Key in the session's variables; the pkg_lote_entrada values share the same map under their own
// prefix.
const QString empresaKey = QStringLiteral("korva.empresa");

void setEmpresa(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const QVariant empresa = numberArgument(argv[0]);
        SessionState *state = sessionOf(ctx);
        // A null company removes the key, so getEmpresa then answers null, as readSessionCompany
        // expects when none was set.
        if (empresa.isNull())
            state->variaveis.remove(empresaKey);
        else
            state->variaveis.insert(empresaKey, empresa);
        setResult(ctx, QVariant());
    });
}

void getEmpresa(sqlite3_context *ctx, int, sqlite3_value **)
{
    // A missing key gives a null QVariant, hence a null result.
    setResult(ctx, sessionOf(ctx)->variaveis.value(empresaKey));
}

void mensagemErro(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const QVariant raw = textArgument(argv[0]);
        if (raw.isNull()) {
            setResult(ctx, QVariant());
            return;
        }
        const QString text = raw.toString();
        // When no fragment occurs in the text, the raw text itself is the answer.
        QVariant message = raw;
        qsizetype longest = 0;
        // Ordered by id, so that among fragments of the same length the lowest id wins.
        const auto rows = runHere(ctx, "SELECT fragmento, mensagem FROM korva.mensagem_erro ORDER BY id_mensagem_erro");
        for (const QVariantList &row : rows) {
            const QString fragment = row.at(0).toString();
            // Strictly longer wins. For the text "duplicate key value", the fragment "duplicate"
            // beats "key" whatever their ids, and an empty fragment can never win.
            if (fragment.size() > longest && text.contains(fragment)) {
                longest = fragment.size();
                message = row.at(1);
            }
        }
        setResult(ctx, message);
    });
}

// ---- korva_fis ----

void gravaInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&] {
        const QString usuario = sessionOf(ctx)->usuario;
        // Replaces the session user's rows: first clears them, then copies that user's pending
        // rows in the order of their ids.
        runHere(ctx, "DELETE FROM korva_fis.inconsistencia_contabilizacao WHERE usuario = ?", { usuario });
        runHere(ctx,
            "INSERT INTO korva_fis.inconsistencia_contabilizacao"
            " (codigo_empresa, data, chave, especie, documento, descricao_erro, usuario)"
            " SELECT p.codigo_empresa, p.data, p.chave, p.especie, p.documento, p.descricao_erro, p.usuario"
            " FROM korva_fis.inconsistencia_contabil_pendente p WHERE p.usuario = ?"
            " ORDER BY p.id_inconsistencia",
            { usuario });
        setResult(ctx, QVariant());
    });
}

void zeraInconsistencia(sqlite3_context *ctx, int, sqlite3_value **)
{
    guarded(ctx, [&] {
        // Touches only the session user's pending rows.
        runHere(ctx, "DELETE FROM korva_fis.inconsistencia_contabil_pendente WHERE usuario = ?",
            { sessionOf(ctx)->usuario });
        setResult(ctx, QVariant());
    });
}

// ---- korva_ven ----

void setarDataUtilizacao(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // argv[0] is the layout id; the date stored is the current local time as text.
        runHere(ctx, "UPDATE korva_ven.layout_exp SET data_utilizacao = ? WHERE id_layout_exp = ?",
            { dateTimeText(QDateTime::currentDateTime()), numberArgument(argv[0]) });
        setResult(ctx, QVariant());
    });
}

void pesoBrutoProduto(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const QVariant produto = numberArgument(argv[0]);
        // Null weights and counts count as 0.
        const double liquido = numberOf(argv[1]).value_or(0);
        const double pecas = numberOf(argv[2]).value_or(0);
        const double caixas = numberOf(argv[3]).value_or(0);
        const double taraOrdem = numberOf(argv[4]).value_or(0);

        double pesoEmbalagem = 0;
        double pesoPlastico = 0;
        const auto rows = runHere(ctx,
            "SELECT coalesce(e.peso_embalagem, 0), coalesce(e.utiliza_embalagem_plastica, 0),"
            " coalesce(e.peso_embalagem_plastica, 0)"
            " FROM korva_ven.produto p JOIN korva_ven.embalagem e ON e.id_embalagem = p.id_embalagem"
            " WHERE p.sequencial_produto = ?",
            { produto });
        // With no matching product or packaging row, the packaging and plastic weights stay 0.
        if (!rows.isEmpty()) {
            pesoEmbalagem = rows.first().at(0).toDouble();
            // The plastic weight counts only when the flag is exactly 1.
            if (rows.first().at(1).toDouble() == 1)
                pesoPlastico = rows.first().at(2).toDouble();
        }
        // A positive order tare overrides the packaging weight. With net 10, 2 boxes, packaging
        // 0.5, plastic 0.01 and 20 pieces, the result is 10 + 1 + 0.2 = 11.2.
        const double taraCaixa = taraOrdem > 0 ? taraOrdem : pesoEmbalagem;
        setResult(ctx, roundTo(liquido + taraCaixa * caixas + pesoPlastico * pecas, 3));
    });
}

// ---- korva_pcp ----

void setarPortaSerialBalanca(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // argv[0] is the item id and argv[1] the port, so they are bound in the reverse of their
        // argument order to match the placeholders.
        runHere(ctx, "UPDATE korva_pcp.parametro_balanca_item SET porta = ? WHERE id_parametro_balanca_item = ?",
            { textArgument(argv[1]), numberArgument(argv[0]) });
        setResult(ctx, QVariant());
    });
}

// The latest run of an order's hours history: {data_inicio, data_fim}, or no row.
QList<QVariantList> ultimoHistorico(sqlite3_context *ctx, const QVariant &tabelaPcp)
{
    // Runs starting at the same time are settled by the higher history id.
    return runHere(ctx,
        "SELECT data_inicio, data_fim FROM korva_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = ?"
        " ORDER BY data_inicio DESC, id_historico_horas DESC LIMIT 1",
        { tabelaPcp });
}

void situacaoTabelaPcp(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const QVariant tabelaPcp = numberArgument(argv[0]);
        const auto ordem
            = runHere(ctx, "SELECT situacao FROM korva_pcp.tabela_pcp WHERE id_tabela_pcp = ?", { tabelaPcp });
        // An unknown order gives null.
        if (ordem.isEmpty()) {
            setResult(ctx, QVariant());
            return;
        }
        // A concluded order answers "Concluída" whatever its history holds.
        if (ordem.first().at(0).toString() == QLatin1String("C")) {
            setResult(ctx, QStringLiteral("Concluída"));
            return;
        }
        const auto historico = ultimoHistorico(ctx, tabelaPcp);
        if (historico.isEmpty())
            setResult(ctx, QStringLiteral("Não Iniciada"));
        else
            setResult(ctx, historico.first().at(1).isNull() ? QStringLiteral("Iniciada") : QStringLiteral("Parada"));
    });
}

void situacaoHistorico(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const auto historico = ultimoHistorico(ctx, numberArgument(argv[0]));
        // Null unless the latest run is still open.
        if (historico.isEmpty() || !historico.first().at(1).isNull()) {
            setResult(ctx, QVariant());
            return;
        }
        // Compares the yyyy-MM-dd part of the start with today's local date: "S" when it started
        // today, "A" when it started on an earlier day.
        const QString inicio = historico.first().at(0).toString().left(10);
        const QString hoje = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
        setResult(ctx, inicio == hoje ? QStringLiteral("S") : QStringLiteral("A"));
    });
}

void visualizaOpTurno(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const QVariantList chave { numberArgument(argv[0]), numberArgument(argv[1]) };
        const auto restricoes = runHere(ctx,
            "SELECT count(*) FROM korva_pcp.tabela_pcp_turno"
            " WHERE id_tabela_pcp = ? AND id_linha_producao = ?",
            chave);
        // count(*) always yields one row. An order with no shift rows for this line is visible at
        // any hour, so the answer is 1.
        if (restricoes.first().first().toLongLong() == 0) {
            setResult(ctx, 1);
            return;
        }
        const auto turnos = runHere(ctx,
            "SELECT t.hora_inicio, t.hora_fim FROM korva_pcp.tabela_pcp_turno tt"
            " JOIN korva_pcp.turno t ON t.id_turno = tt.id_turno"
            " WHERE tt.id_tabela_pcp = ? AND tt.id_linha_producao = ?",
            chave);
        // The current time and the shift bounds are compared as text.
        const QString agora = QTime::currentTime().toString(QStringLiteral("HH:mm"));
        for (const QVariantList &turno : turnos) {
            const QString inicio = turno.at(0).toString();
            const QString fim = turno.at(1).toString();
            // A shift whose start is not before its end crosses midnight. For 22:00 to 06:00, both
            // 23:30 and 05:00 are inside, while 12:00 is not.
            const bool dentro = inicio < fim ? (agora >= inicio && agora < fim) : (agora >= inicio || agora < fim);
            if (dentro) {
                setResult(ctx, 1);
                return;
            }
        }
        setResult(ctx, 0);
    });
}

QString etiquetaLote(const QDate &data, const QString &codigoProduto, qlonglong sequencia, QString formato)
{
    if (formato.isEmpty())
        formato = QStringLiteral("DDMMAA-SSS");
    QString resultado;
    for (qsizetype i = 0; i < formato.size();) {
        const QChar c = formato.at(i);
        // n is the length of the run of identical characters starting at i; each run becomes one
        // field.
        qsizetype n = 1;
        while (i + n < formato.size() && formato.at(i + n) == c)
            ++n;
        QString valor;
        switch (c.unicode()) {
        case 'D':
            valor = QString::number(data.day());
            break;
        case 'M':
            valor = QString::number(data.month());
            break;
        case 'J':
            valor = QString::number(data.dayOfYear());
            break;
        case 'A':
            valor = QString::number(data.year());
            break;
        case 'S':
            valor = QString::number(sequencia);
            break;
        case 'P':
            valor = codigoProduto;
            break;
        default:
            // Characters that are not field letters, such as '-', are copied as they stand.
            valor = QString(n, c);
        }
        // Year runs shorter than 4 keep the year's last n digits, so AA gives two digits. Other
        // fields are padded with zeros to the run length but never cut: SSS gives "007" for 7 and
        // "12345" for 12345.
        if (c == QLatin1Char('A') && n < 4)
            valor = valor.rightJustified(4, QLatin1Char('0')).right(n);
        else if (valor.size() < n)
            valor = valor.rightJustified(n, QLatin1Char('0'));
        resultado += valor;
        i += n;
    }
    return resultado;
}

void etiquetaLoteRoutine(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // A null date gives a null result; a date that does not parse throws.
        const auto data = dateTimeOf(argv[0]);
        if (!data) {
            setResult(ctx, QVariant());
            return;
        }
        const QVariant codigo = textArgument(argv[1]);
        // A null sequence counts as 0; a fractional one is truncated toward zero.
        const double sequencia = std::trunc(numberOf(argv[2]).value_or(0));
        const QVariant formato = textArgument(argv[3]);
        setResult(
            ctx, etiquetaLote(data->date(), trimSpaces(codigo.toString()), qlonglong(sequencia), formato.toString()));
    });
}

QString loteEntradaKey(sqlite3_value *nome)
{
    // Only these two names are accepted, in any letter case. The key is lower-cased, so every
    // spelling of a name shares one value.
    const QString name = argument(nome).toString().toLower();
    if (name != QLatin1String("v_cancelando_impressao") && name != QLatin1String("v_motivo_nao_impressao"))
        throw std::runtime_error(
            "pkg_lote_entrada: variável " + argument(nome).toString().toStdString() + " não existe");
    return QStringLiteral("pkg_lote_entrada.") + name;
}

void loteEntradaSet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        const QString key = loteEntradaKey(argv[0]);
        const QString valor = textArgument(argv[1]).toString();
        // A null or empty value removes the key, so the getter then answers null.
        if (valor.isEmpty())
            sessionOf(ctx)->variaveis.remove(key);
        else
            sessionOf(ctx)->variaveis.insert(key, valor);
        setResult(ctx, QVariant());
    });
}

void loteEntradaGet(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] { setResult(ctx, sessionOf(ctx)->variaveis.value(loteEntradaKey(argv[0]))); });
}

void contaCorrenteLoteIncluir(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    guarded(ctx, [&] {
        // argv[9] is data_movimento; a null date is stored as null.
        const auto data = dateTimeOf(argv[9]);
        // The new row's id is drawn through nextval before the insert.
        const QVariant id = runHere(ctx, "SELECT nextval('korva_pcp.sq_conta_corrente_lote')").first().first();
        QVariant estorno = numberArgument(argv[16]);
        // A null estorno is stored as 0.
        if (estorno.isNull())
            estorno = 0;
        // After the id, argv[0] to argv[16] fill the columns in order; argv[8], numero_caixa, and
        // argv[13] to argv[15] are passed as text.
        runHere(ctx,
            "INSERT INTO korva_pcp.conta_corrente_lote"
            " (id_conta_corrente_lote, id_lote_entrada, id_nota_fiscal, id_item_nota_fiscal, id_ordem_carregamento,"
            " id_pallet, id_requisicao, sequencial_produto, codigo_almoxarifado, numero_caixa, data_movimento, peso,"
            " id_lote_origem, tipo_movimento, especie_movimento, observacao, entrada_saida, estorno, data_criacao,"
            " usuario_criacao)"
            " VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
            { id, numberArgument(argv[0]), numberArgument(argv[1]), numberArgument(argv[2]), numberArgument(argv[3]),
                numberArgument(argv[4]), numberArgument(argv[5]), numberArgument(argv[6]), numberArgument(argv[7]),
                textArgument(argv[8]), data ? QVariant(dateTimeText(*data)) : QVariant(), numberArgument(argv[10]),
                numberArgument(argv[11]), numberArgument(argv[12]), textArgument(argv[13]), textArgument(argv[14]),
                textArgument(argv[15]), estorno, dateTimeText(QDateTime::currentDateTime()), sessionOf(ctx)->usuario });
        setResult(ctx, QVariant());
    });
}

} // namespace

void registerPlantRoutines(sqlite3 *db, SessionState *state)
{
    struct Entry
    {
        const char *name;
        int args;
        Routine fn;
    };
    // Each count must cover the highest argv index its routine reads, as 17 does for the argv[16]
    // read by pkg_conta_corrente_lote_incluir.
    static const Entry routines[] = {
        { "set_nls_parameters", 0, setNlsParameters },
        { "pkg_korva_set_empresa", 1, setEmpresa },
        { "pkg_korva_get_empresa", 0, getEmpresa },
        { "pkg_erro_mensagem_erro", 1, mensagemErro },
        { "pkg_inconsistencia_contabil_grava_inconsistencia", 0, gravaInconsistencia },
        { "pkg_inconsistencia_contabil_zera_inconsistencia", 0, zeraInconsistencia },
        { "pkg_layout_exp_setar_data_utilizacao", 1, setarDataUtilizacao },
        { "peso_bruto_produto", 5, pesoBrutoProduto },
        { "pkg_parametro_balanca_item_setar_porta_serial_balanca", 2, setarPortaSerialBalanca },
        { "pkg_historico_horas_tabela_pcp_situacao_tabela_pcp", 1, situacaoTabelaPcp },
        { "pkg_historico_horas_tabela_pcp_situacao_historico", 1, situacaoHistorico },
        { "pkg_linha_producao_visualizaopturno", 3, visualizaOpTurno },
        { "pkg_lote_separacao_etiqueta_lote", 4, etiquetaLoteRoutine },
        { "pkg_lote_entrada_set", 2, loteEntradaSet },
        { "pkg_lote_entrada_get", 1, loteEntradaGet },
        { "pkg_conta_corrente_lote_incluir", 17, contaCorrenteLoteIncluir },
    };
    for (const Entry &routine : routines)
        registerRoutine(db, routine.name, routine.args, routine.fn, state);
}

} // namespace korva::db::sqlite
