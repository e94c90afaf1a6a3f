#pragma once

#include "RegistroProducao.h"

#include <QDate>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QVector>

namespace korva::painel {

// A line of the plant as the page lists it.
struct LinhaPlanta
{
    qint64 id = 0;
    QString descricao;
};

// Cycle times of a line, in seconds, and their quantiles (nearest rank); empty when the line had fewer than two
// outcomes close enough to make a cycle.
struct Ciclos
{
    QVector<double> segundos; // sorted
    double quantil(double q) const;
    double soma() const;
};

// The plant's production of one day as the page shows it, built from the production rows as they arrive (in any
// order, each once: a row seen again is ignored). Holds per line the day's recorded boxes by 5 minutes, the refusals
// by code, the times of every outcome (for the last hour and the cycles) and the last recorded boxes.
class ProducaoPlanta
{
public:
    static constexpr int faixas = 24 * 12; // 5-minute slots of a day

    explicit ProducaoPlanta(int ultimasCaixas = 8, int paradaSegundos = 120);

    // The lines to show, in this order. Rows of a line not among them still count, under the line's number.
    void definirLinhas(const QList<LinhaPlanta> &linhas);
    // Starts the given day afresh: everything before it is forgotten, except each line's last box.
    void iniciarDia(const QDate &dia);
    QDate dia() const { return m_dia; }

    // Adds one row; false when it was already there or belongs to another day (older rows only feed a line's
    // last boxes when given through lembrarCaixa()).
    bool acrescentar(const RegistroProducao &registro);
    // A recorded box from before the day began: only the line's last boxes and its last outcome know of it.
    void lembrarCaixa(const RegistroProducao &registro);

    // The highest row id seen, and the newest row time (where the next read starts).
    qint64 maiorId() const { return m_maiorId; }
    QDateTime maisRecente() const { return m_maisRecente; }

    // A line's cycles in the hour before `agora`: the time between consecutive outcomes, leaving out the gaps
    // longer than the stop time (the line was stopped, not cycling).
    Ciclos ciclos(qint64 linha, const QDateTime &agora) const;

    // What the page shows, as of `agora` (the plant server's clock).
    QJsonObject retrato(const QDateTime &agora) const;

    // The catalogue's text of a refusal code, without the "ERROR_nnnn: " prefix; the text of the first row seen
    // with that code when the catalogue does not list it.
    QString textoRecusa(int codigo) const;

    struct EstadoLinha
    {
        LinhaPlanta linha;
        QVector<int> caixasPorFaixa = QVector<int>(faixas, 0);
        int caixasHoje = 0;
        QMap<int, int> recusasPorCodigo;
        QList<QDateTime> saidas; // every outcome of the day, sorted
        QList<QDateTime> caixas; // every recorded box of the day, sorted
        QList<RegistroProducao> ultimas; // recorded boxes, newest first
        RegistroProducao ultimoRegistro; // newest outcome, any day
    };
    const QList<qint64> &ordemLinhas() const { return m_ordem; }
    const EstadoLinha *estado(qint64 linha) const;

private:
    EstadoLinha &estadoDe(qint64 linha);
    void guardarUltima(EstadoLinha &estado, const RegistroProducao &registro);

    int m_ultimasCaixas;
    int m_paradaSegundos;
    QDate m_dia;
    QList<qint64> m_ordem;
    QHash<qint64, EstadoLinha> m_linhas;
    QSet<qint64> m_vistos;
    QMap<int, QString> m_textosVistos;
    qint64 m_maiorId = 0;
    QDateTime m_maisRecente;
};

} // namespace korva::painel
