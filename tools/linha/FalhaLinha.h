#pragma once

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>

namespace korva::linha {

class AlimentadorLinha;
class ImpressoraMedida;

// A fault put to a running line once, after a number of boxes, for a while: the database server ending every session
// of the plant and refusing new ones (what a restart looks like to its clients; PostgreSQL), the label printer gone,
// or the conveyor dropping its connection. Lives on the runner's thread.
class FalhaLinha : public QObject
{
    Q_OBJECT
public:
    enum Tipo { Nenhuma, Banco, Impressora, Esteira };

    // "banco", "impressora", "esteira"; Nenhuma for anything else.
    static Tipo deNome(const QString &nome);

    FalhaLinha(Tipo tipo, qsizetype aposCaixas, int milissegundos, QObject *parent = nullptr);
    ~FalhaLinha() override;

    // What the fault acts on; an error text when it cannot be put to this run.
    QString preparar(const QSqlDatabase &banco, ImpressoraMedida *impressora, AlimentadorLinha *alimentador);
    // A box was answered: the fault starts after the given count.
    void caixaConcluida(qsizetype concluidas);
    // The conveyor is away: the next box waits for it.
    bool seguraAlimentacao() const { return m_tipo == Esteira && m_emCurso; }
    bool aconteceu() const { return m_aconteceu; }
    Tipo tipo() const { return m_tipo; }

signals:
    // The fault is over (the server takes sessions again, the printer listens, the conveyor is back).
    void terminou();

private:
    void sessoes(bool aceitar);

    Tipo m_tipo;
    qsizetype m_apos;
    int m_milissegundos;
    bool m_emCurso = false;
    bool m_aconteceu = false;
    QSqlDatabase m_banco;
    QString m_nomeBanco;
    QString m_conexaoAdmin;
    ImpressoraMedida *m_impressora = nullptr;
    AlimentadorLinha *m_alimentador = nullptr;
};

// After a run: what became of the boxes fed, from the plant's own rows.
struct ConferenciaCaixas
{
    qsizetype enviadas = 0;
    // Boxes fed that left no production row at all.
    qsizetype semLinha = 0;
    // Pre-labels recorded more than once.
    qsizetype gravadasDuasVezes = 0;
    // Boxes recorded (lote_entrada rows added) during the run.
    qsizetype caixasNovas = 0;
};

// The plant's marks before the run, to tell its rows apart.
struct MarcaPlanta
{
    qint64 producao = 0;
    qint64 caixas = 0;
};
MarcaPlanta marcarPlanta();
ConferenciaCaixas conferirCaixas(const MarcaPlanta &antes, const QList<qint64> &preEtiquetasEnviadas);

} // namespace korva::linha
