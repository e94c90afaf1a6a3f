#pragma once

#include <QDate>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

namespace korva::db {
class Query;
}

// The station window's own questions to the plant database. Each runs a short-lived query on "Data_Base" for the
// calling thread and returns plain rows; column names are looked up without regard to case.
namespace korva::station::Consultas {

// Runs the query and gives every row it returns.
QList<QSqlRecord> linhas(db::Query &query);

// Q_Empresa: the fixed line 0 "TODAS" and every active automated line of a permitted company that the database
// user is assigned to, by description.
QList<QSqlRecord> linhasDoUsuario();
// Q_ValidaTodasLinhasAplipack / Torfresma / WRAutomacao: the same lines of one conveyor supplier.
QList<QSqlRecord> linhasDoFornecedor(const QString &fornecedor);
// Q_LinhaProducao: one line with the settings the reading thread uses, provided the user may run it (as above);
// an empty record otherwise. pre_etiqueta_id_tabela_pcp comes as 0 when unset.
QSqlRecord linhaProducao(qint64 linha);
// MainTable: the automatic-production rows created on the day for the line (0: every line), newest first.
QList<QSqlRecord> producaoDoDia(const QDate &dia, qint64 linha);
// Q_Parametros: the company's production parameters (with the label numbering, the company's SIF and the server's
// time of day "HH:mm" as hora_transacao); an empty record when the company has none.
QSqlRecord parametrosEmpresa(const QVariant &codigoEmpresa);
// Q_ParametrosProducao: the station's peripheral parameters for the company; empty when there are none.
QSqlRecord parametrosProducao(const QVariant &codigoEmpresa, const QString &estacao);
// Q_Processo: the line's processes whose output is weighed by hand, by sequence.
QList<QSqlRecord> processosManuais(qint64 linha);

} // namespace korva::station::Consultas
