#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace korva {

// The statements of the search windows. The caller's statement is the program's; what the user chooses reaches
// the text only as a column name checked against the result's columns and quoted, and what the user types only
// as a bound value, so no search text can change what the statement does.
namespace PesquisaSql {

enum class Operador { Iniciado, Finalizado, Contendo, Igual, Menor, MenorIgual, Maior, MaiorIgual, Diferente };
enum class Caixa { Maiusculas, Minusculas, Identico };

inline const QString marcadorWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString marcadorOrderBy = QStringLiteral("/* Clausula ORDER BY */");
// The name of the search text's bound value.
inline const QString parametroValor = QStringLiteral("valor_pesquisa");

// The operator as the list shows it ("Iniciado", "=", ...), and back; throws korva::Error for an unknown name.
QString nome(Operador operador);
Operador operadorDe(const QString &nome);

// The caller's statement as a subquery, followed by the WHERE and ORDER BY marker lines.
QStringList envolver(const QString &sql, const QString &abertura = QStringLiteral("SELECT * FROM ("),
    const QString &fechamento = QStringLiteral(") pesquisa"));

// A column of the result, quoted; throws korva::Error when the result has no such column.
QString colunaVerificada(const QString &coluna, const QStringList &colunasDoResultado);

struct Condicao
{
    QString texto; // refers to the value as :valor_pesquisa when it has one
    QVariant valor; // invalid when the condition has no value
};

// The condition on a column for the typed text (trimmed; with the pattern operators, wildcards around it).
Condicao condicao(
    const QString &coluna, const QStringList &colunasDoResultado, Operador operador, Caixa caixa, const QString &texto);

// The statement with these conditions (joined by AND) between the two markers, replacing what was there.
QStringList comCondicoes(const QStringList &linhas, const QStringList &condicoes);
// The statement sorted by a column: everything from the ORDER BY marker on is replaced.
QStringList comOrdem(const QStringList &linhas, const QString &colunaQuotada);

// Title-click sort of a whole statement: rebuilt from its part before the first "where", its condition and
// an ORDER BY the column, ascending, or descending when it was already sorted ascending by that column.
QString ordenarPorTitulo(const QString &sql, const QString &colunaQuotada);

} // namespace PesquisaSql
} // namespace korva
