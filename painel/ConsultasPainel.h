#pragma once

#include "ProducaoPlanta.h"
#include "RegistroProducao.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace korva::painel {

// The statements of the plant's page: SELECTs only, one text for both engines, on the connection named `alias`.
class ConsultasPainel
{
public:
    explicit ConsultasPainel(QString alias);

    // The plant server's clock.
    QDateTime agora() const;
    // The active lines, by number.
    QList<LinhaPlanta> linhas() const;
    // Production rows created at or after `inicio`.
    QList<RegistroProducao> registrosDesde(const QDateTime &inicio) const;
    // Production rows under ids above `id` (what was committed since the last read, as a rule).
    QList<RegistroProducao> registrosAposId(qint64 id) const;
    // A line's last `quantas` recorded boxes created before `antes`.
    QList<RegistroProducao> ultimasCaixas(qint64 linha, const QDateTime &antes, int quantas) const;
    // The highest production row id: what polling compares.
    qint64 maiorId() const;

private:
    QList<RegistroProducao> registros(
        const QString &condicao, const QList<QPair<QString, QVariant>> &valores, const QString &final = {}) const;

    QString m_alias;
};

} // namespace korva::painel
