#pragma once

#include <QList>
#include <QString>

// The station's scale items (korva_pcp.parametro_balanca_item under the station's parametro_balanca row of one
// company) as the serial station opens them. A port is an item's PORTA or, without one, its IP and IP_PORTA
// ("10.0.0.5:4001"); INDICE numbers the station's distinct ports from 0 and picks the scale's entry of the scale list.
namespace korva::station::BalancasEstacao {

// Q_Balanca: one of the station's default items (PADRAO = 1) with its scale model.
struct Balanca
{
    QString DESCRICAO_BALANCA;
    QString NOME_MODELO_BALANCA;
    qint64 ID_BALANCA = 0;
    qint64 ID_PARAMETRO_BALANCA_ITEM = 0;
    QString PORTA;
    qint64 ID_PARAMETRO_BALANCA = 0;
    int PADRAO = 0;
    int CODIGO_EMPRESA = 0;
    int INDICE = 0;
};

// Q_ListaBalanca: one distinct PORTA of the station's items, with the smallest item id on it.
struct PortaBalanca
{
    QString PORTA;
    int INDICE = 0;
    qint64 ID_PARAMETRO_BALANCA_ITEM = 0;
};

// The default items, the first being the station's scale. Empty when the station has none for the company.
QList<Balanca> balancasPadrao(const QString &estacao, int codigoEmpresa);

// The distinct PORTA values of the station's items, by PORTA (items without one last), INDICE from 0.
QList<PortaBalanca> listaBalanca(int codigoEmpresa, const QString &estacao);

} // namespace korva::station::BalancasEstacao
