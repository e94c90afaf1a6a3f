#include "MetricasPainel.h"

#include "ProducaoPlanta.h"

namespace korva::painel {

QString rotuloMetrica(const QString &valor)
{
    QString texto;
    texto.reserve(valor.size());
    for (const QChar c : valor) {
        if (c == QLatin1Char('\\'))
            texto += QStringLiteral("\\\\");
        else if (c == QLatin1Char('"'))
            texto += QStringLiteral("\\\"");
        else if (c == QLatin1Char('\n'))
            texto += QStringLiteral("\\n");
        else
            texto += c;
    }
    return texto;
}

QString metricasPainel(const ProducaoPlanta &producao, const QDateTime &agora)
{
    const auto numero = [](double valor) { return QString::number(valor, 'g', 10); };
    QString caixas = QStringLiteral("# HELP korva_caixas_total Boxes recorded today, by line.\n"
                                    "# TYPE korva_caixas_total counter\n");
    QString recusas = QStringLiteral("# HELP korva_recusas_total Boxes refused today, by line and error code.\n"
                                     "# TYPE korva_recusas_total counter\n");
    QString ciclo = QStringLiteral("# HELP korva_ciclo_segundos Time between a line's box outcomes over the last hour "
                                   "(stops left out).\n"
                                   "# TYPE korva_ciclo_segundos summary\n");
    for (qint64 id : producao.ordemLinhas()) {
        const ProducaoPlanta::EstadoLinha &e = *producao.estado(id);
        const QString linha = QStringLiteral("linha=\"%1\"").arg(id);
        caixas += QStringLiteral("korva_caixas_total{%1,descricao=\"%2\"} %3\n")
                      .arg(linha, rotuloMetrica(e.linha.descricao))
                      .arg(e.caixasHoje);
        for (auto it = e.recusasPorCodigo.cbegin(); it != e.recusasPorCodigo.cend(); ++it)
            recusas += QStringLiteral("korva_recusas_total{%1,codigo=\"%2\"} %3\n")
                           .arg(linha, QStringLiteral("%1").arg(it.key(), 4, 10, QLatin1Char('0')))
                           .arg(it.value());
        const Ciclos c = producao.ciclos(id, agora);
        // A summary without observations has no quantiles to tell.
        const auto quantil
            = [&](double q) { return c.segundos.isEmpty() ? QStringLiteral("NaN") : numero(c.quantil(q)); };
        ciclo += QStringLiteral("korva_ciclo_segundos{%1,quantile=\"0.5\"} %2\n").arg(linha, quantil(0.5));
        ciclo += QStringLiteral("korva_ciclo_segundos{%1,quantile=\"0.99\"} %2\n").arg(linha, quantil(0.99));
        ciclo += QStringLiteral("korva_ciclo_segundos_sum{%1} %2\n").arg(linha, numero(c.soma()));
        ciclo += QStringLiteral("korva_ciclo_segundos_count{%1} %2\n").arg(linha).arg(c.segundos.size());
    }
    return caixas + recusas + ciclo;
}

} // namespace korva::painel
