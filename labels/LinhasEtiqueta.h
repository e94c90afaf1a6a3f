#pragma once

#include "ColunasDados.h"
#include "FuncoesServidor.h"
#include "MontarColunaCampo.h"

#include <QList>
#include <QSqlRecord>
#include <QStringList>

namespace korva::labels {

// One column of a rendered data row: its name in the result set and its text (NULL as std::nullopt).
struct CelulaEtiqueta
{
    QString nome;
    TextoServidor texto;
};

// A classic layout over its data query: the statement the original built (one column per field, named
// "X" + record order), evaluated in C++ row by row, so that no layout content is ever put in a statement.
class ColunasEtiqueta
{
public:
    // `campos` in record order then field order. Throws korva::Error("Campo X não encontrado.") for a column
    // field whose data column the query lacks, before any row is read, as the statement failed then.
    ColunasEtiqueta(const QList<CampoLayout> &campos, const ColunasDados &dados);

    // A "U" field sends the whole label as one direct text.
    bool impressaoDireta() const { return m_impressaoDireta; }
    // The result set's column names; "LINHA" alone (a NULL column) when no field gives a column.
    QStringList nomes() const;
    // The columns of one data row. Throws korva::Error for a format model or a value the server refused.
    QList<CelulaEtiqueta> linha(const QSqlRecord &dados) const;

private:
    struct Coluna
    {
        CampoLayout campo;
        qsizetype indiceDados = -1; // -1 for a constant
        QString nome;
    };
    QList<Coluna> m_colunas;
    ColunasDados m_dados;
    bool m_impressaoDireta = false;
};

// Names as the result set presents repeated ones: the first unchanged, later ones with "_1", "_2"...
QStringList nomesResultado(const QStringList &nomes);
// The record a column belongs to: its name up to the first "_".
QString chaveRegistro(const QString &nome);

// A row's lines in a print file: the columns of one record key joined, each line trimmed of blanks and control
// characters at both ends. Every row starts with an empty pending line that a first key change writes out, so
// a row's lines begin with an empty one.
QStringList linhasArquivo(const QList<CelulaEtiqueta> &linha);
// A row's part of the direct text: every column's text in order, without line breaks; the "UNICODE" columns
// after hexadecimal Unicode conversion.
QString textoDireto(const QList<CelulaEtiqueta> &linha);

} // namespace korva::labels
