#pragma once

#include "ConsultasPainel.h"
#include "ProducaoPlanta.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace korva::painel {

// Keeps the plant's production of the day up to date from a read-only connection (bound under `alias`) and says
// when it changed. PostgreSQL wakes it with a notice on every committed production insert (LISTEN korva_producao);
// SQLite has no notices, so it compares the highest row id every `consultaMs`. A review every `revisaoMs` reads the
// last minutes again by time (a row committed after a higher id, a lost notice), the lines and the clock, and starts
// a new day at the plant server's midnight. A plant that cannot be reached is tried again at the next review.
class LeitorPlanta : public QObject
{
    Q_OBJECT
public:
    struct Ajustes
    {
        int consultaMs = 250;
        int revisaoMs = 10000;
        // Notices that arrive together (many stations at once) make one read.
        int agrupamentoMs = 20;
        int ultimasCaixas = 8;
        int paradaSegundos = 120;
    };

    static inline const QString canal = QStringLiteral("korva_producao");

    LeitorPlanta(const QString &alias, const Ajustes &ajustes, QObject *parent = nullptr);

    // The first read and the waits for changes.
    void iniciar();

    const ProducaoPlanta &producao() const { return m_producao; }
    // The plant server's clock now, as last read plus the time since.
    QDateTime agora() const;
    bool disponivel() const { return m_disponivel; }
    // Whether notices wake this reader (PostgreSQL) rather than polling.
    bool avisado() const { return m_avisado; }

    // Reads what changed now (what a notice or a poll does).
    void lerNovos();
    // The review.
    void revisar();

signals:
    void mudou();

private:
    void ler(bool revisao);
    void carregarDia(const QDate &dia);
    void assinar();
    bool acrescentar(const QList<RegistroProducao> &registros);

    QString m_alias;
    Ajustes m_ajustes;
    ConsultasPainel m_consultas;
    ProducaoPlanta m_producao;
    QTimer m_consulta;
    QTimer m_revisao;
    QTimer m_agrupamento;
    QDateTime m_agora;
    QElapsedTimer m_desdeAgora;
    qint64 m_ultimoId = 0;
    bool m_disponivel = false;
    bool m_avisado = false;
    bool m_diaCarregado = false;
};

} // namespace korva::painel
