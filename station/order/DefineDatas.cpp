/*
 * Sets a box's order dates: diaProducao gives the production day from the company's day start, and
 * DefineDatas uses its start as the default production date that the order item's own dates
 * override.
 */
#include "DefineDatas.h"

#include "DadosCaixa.h"

namespace korva::station {

QDate diaProducao(const QVariant &horaInicioDia, const QDateTime &agora)
{
    const QString inicio = horaInicioDia.toString();
    const QString hora = agora.toString(QStringLiteral("HH:mm"));
    // With a day start of "05:00", a clock reading of "03:40" sorts lower as text, so the
    // production day is yesterday.
    if (!horaInicioDia.isNull() && !inicio.isEmpty() && hora < inicio)
        return agora.date().addDays(-1);
    return agora.date();
}

void DefineDatas(DadosCaixa &caixa)
{
    DadosCaixa::Ordem &ordem = caixa.ordem;
    ordem.tipo_movimento = ordem.parametros.producao;

    QDateTime producao = diaProducao(ordem.parametros.hora_inicio_dia, ordem.agora).startOfDay();
    if (ordem.detalhes && !ordem.detalhes->data_producao.isNull())
        producao = ordem.detalhes->data_producao.toDateTime();
    ordem.data_producao = producao;

    const bool abateDoItem = ordem.detalhes && !ordem.detalhes->data_abate.isNull();
    ordem.data_abate = abateDoItem ? ordem.detalhes->data_abate : QVariant(ordem.agora);

    const bool etiquetaDoItem = ordem.detalhes && !ordem.detalhes->data_etiqueta.isNull();
    // Falls back to the production date, including any date the item supplied.
    ordem.data_impressa = etiquetaDoItem ? ordem.detalhes->data_etiqueta : QVariant(producao);
    ordem.p_data = producao;
}

} // namespace korva::station
