#pragma once

#include "Aliases.h"

#include <QDateTime>
#include <QImage>
#include <QString>
#include <QVariant>

// Small questions every part of the station asks the plant database. Each runs its own short-lived query on
// "Data_Base" (for the calling thread) and keeps no state between calls.
namespace korva::db {

QString NomeEmpresa(double codigoEmpresa);
// The session company's logo; a null image when there is none or it cannot be read. Never throws.
QImage LogotipoEmpresa();
QString UsuarioAtual();
// table, column, key column and condition come from the program's own constants; only the key is a value.
QVariant BuscaValor(const QString &tabela, const QString &campo, const QString &campoChave, const QString &condicao,
    const QVariant &chave, const QString &alias = DataBase);
QVariant ValorConfiguracao(const QString &campo);
QVariant EmpresaAtual(const QString &alias = DataBase);
// Both also run on another alias (a label job's own database).
double ProximoValorSequence(const QString &sequence, const QString &alias = DataBase);
QDateTime DataServidor(const QString &alias = DataBase);
void LimparClausulaIn(int chave);
void InserirClausulaIn(int chave, const QVariant &valor);
QString NomeEstacao();
void SetarDataUtilizacaoLayout(const QString &database, double idLayout);
QString HexParaTexto(const QByteArray &hex);

// The station-name rule on given inputs (what NomeEstacao applies to the environment and the host name).
QString escolherNomeEstacao(const QString &clientName, const QString &computador);

} // namespace korva::db
