#include "PesquisaSql.h"

#include "Dialect.h"
#include "Error.h"

#include <QRegularExpression>

namespace korva::PesquisaSql {

namespace {
struct Nome
{
    Operador operador;
    const char *texto;
};
constexpr Nome nomes[]
    = { { Operador::Iniciado, "Iniciado" }, { Operador::Finalizado, "Finalizado" }, { Operador::Contendo, "Contendo" },
          { Operador::Igual, "=" }, { Operador::Menor, "<" }, { Operador::MenorIgual, "<=" }, { Operador::Maior, ">" },
          { Operador::MaiorIgual, ">=" }, { Operador::Diferente, "<>" } };

bool padrao(Operador operador)
{
    return operador == Operador::Iniciado || operador == Operador::Finalizado || operador == Operador::Contendo;
}
} // namespace

QString nome(Operador operador)
{
    for (const Nome &n : nomes) {
        if (n.operador == operador)
            return QString::fromUtf8(n.texto);
    }
    return {};
}

Operador operadorDe(const QString &texto)
{
    for (const Nome &n : nomes) {
        if (texto == QLatin1String(n.texto))
            return n.operador;
    }
    throw Error(QStringLiteral("Operador inválido: %1").arg(texto));
}

QStringList envolver(const QString &sql, const QString &abertura, const QString &fechamento)
{
    return { abertura, sql, fechamento, marcadorWhere, marcadorOrderBy };
}

QString colunaVerificada(const QString &coluna, const QStringList &colunasDoResultado)
{
    if (!colunasDoResultado.contains(coluna, Qt::CaseSensitive))
        throw Error(QStringLiteral("Campo %1 não encontrado.").arg(coluna));
    return db::Dialect::quotedIdentifier(coluna);
}

Condicao condicao(
    const QString &coluna, const QStringList &colunasDoResultado, Operador operador, Caixa caixa, const QString &texto)
{
    const QString quotada = colunaVerificada(coluna, colunasDoResultado);
    const QString valor = texto.trimmed();
    const QString parametro = QLatin1Char(':') + parametroValor;

    // Case folding and patterns work on the column's text, whatever its type, as they do on the plant's Oracle.
    QString lado = (caixa != Caixa::Identico || padrao(operador))
        ? QStringLiteral("CAST(%1 AS VARCHAR(4000))").arg(quotada)
        : quotada;
    QString outro = parametro;
    if (caixa == Caixa::Maiusculas) {
        lado = QStringLiteral("UPPER(%1)").arg(lado);
        outro = QStringLiteral("UPPER(%1)").arg(outro);
    } else if (caixa == Caixa::Minusculas) {
        lado = QStringLiteral("LOWER(%1)").arg(lado);
        outro = QStringLiteral("LOWER(%1)").arg(outro);
    }

    Condicao resultado;
    switch (operador) {
    case Operador::Iniciado:
        resultado = { lado + QStringLiteral(" LIKE ") + outro, valor + QLatin1Char('%') };
        break;
    case Operador::Finalizado:
        resultado = { lado + QStringLiteral(" LIKE ") + outro, QLatin1Char('%') + valor };
        break;
    case Operador::Contendo:
        resultado = { lado + QStringLiteral(" LIKE ") + outro, QLatin1Char('%') + valor + QLatin1Char('%') };
        break;
    default:
        resultado = { lado + QLatin1Char(' ') + nome(operador) + QLatin1Char(' ') + outro, valor };
        break;
    }
    return resultado;
}

QStringList comCondicoes(const QStringList &linhas, const QStringList &condicoes)
{
    const qsizetype where = linhas.indexOf(marcadorWhere);
    const qsizetype orderBy = linhas.indexOf(marcadorOrderBy);
    if (where < 0 || orderBy < where)
        throw Error(QStringLiteral("Comando de pesquisa sem as marcas de cláusula."));
    QStringList resultado = linhas.mid(0, where + 1);
    if (!condicoes.isEmpty())
        resultado.append(QStringLiteral("WHERE ") + condicoes.join(QStringLiteral(" AND ")));
    resultado.append(linhas.mid(orderBy));
    return resultado;
}

QStringList comOrdem(const QStringList &linhas, const QString &colunaQuotada)
{
    const qsizetype orderBy = linhas.indexOf(marcadorOrderBy);
    if (orderBy < 0)
        throw Error(QStringLiteral("Comando de pesquisa sem as marcas de cláusula."));
    QStringList resultado = linhas.mid(0, orderBy + 1);
    resultado.append(QStringLiteral("ORDER BY ") + colunaQuotada);
    return resultado;
}

QString ordenarPorTitulo(const QString &sql, const QString &colunaQuotada)
{
    static const QRegularExpression orderBy(
        QStringLiteral("\\border\\s+by\\b"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression where(QStringLiteral("\\bwhere\\b"), QRegularExpression::CaseInsensitiveOption);

    QString corpo = sql;
    QString ordemAtual;
    const QRegularExpressionMatch ordem = orderBy.match(sql);
    if (ordem.hasMatch()) {
        corpo = sql.left(ordem.capturedStart());
        ordemAtual = sql.mid(ordem.capturedEnd()).simplified();
    }
    QString antes = corpo;
    QString condicao;
    const QRegularExpressionMatch onde = where.match(corpo);
    if (onde.hasMatch()) {
        antes = corpo.left(onde.capturedStart());
        condicao = corpo.mid(onde.capturedEnd()).trimmed();
    }
    const bool estavaAscendente = ordemAtual == colunaQuotada + QStringLiteral(" ASC /* ORDER ASC */");
    QString resultado = antes.trimmed();
    if (!condicao.isEmpty())
        resultado += QStringLiteral(" where ") + condicao;
    resultado += QStringLiteral(" order by ") + colunaQuotada
        + (estavaAscendente ? QStringLiteral(" DESC /* ORDER DESC */") : QStringLiteral(" ASC /* ORDER ASC */"));
    return resultado;
}

} // namespace korva::PesquisaSql
