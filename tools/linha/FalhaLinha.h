#pragma once

#include "MedicaoLinha.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QThread;

namespace korva::sim {
class ReleRede;
}

namespace korva::linha {

class AlimentadorLinha;
class ImpressoraMedida;

// The faults a running line is put to, one at a time, for a while: the database server ending every session of the
// plant and refusing new ones (what a restart looks like to its clients; PostgreSQL), the label printer gone, the
// conveyor dropping its connection; a network between the station and the database server, the conveyor or the
// printer that goes silent, slow or cut (a relay the station is pointed at); the primary database server stopped
// and its standby promoted. Lives on the runner's thread.
class FalhaLinha : public QObject
{
    Q_OBJECT
public:
    enum Tipo { Nenhuma, Banco, Impressora, Esteira, RedeBanco, RedeEsteira, RedeImpressora, Failover };
    // The peers a network fault stands between the station and.
    enum Par { ParBanco, ParEsteira, ParImpressora };

    struct Falha
    {
        Tipo tipo = Nenhuma;
        // A network fault's mode: "silencio", "corta" or "lento <ms>".
        QString modo = QStringLiteral("silencio");
        int milissegundos = 3000;
        QString nome() const;
    };

    // What became of one fault: when it came (seconds into the run), how long the station took to react to it (its
    // "database unavailable" status or a refused box), and what the operator was shown meanwhile.
    struct Ocorrencia
    {
        Falha falha;
        Relogio::time_point inicio;
        std::optional<double> notada;
        QString reacao;
        QStringList vistos;
    };

    // "banco", "impressora", "esteira", "rede-banco", "rede-esteira", "rede-impressora", "failover"; Nenhuma for
    // anything else.
    static Tipo deNome(const QString &nome);
    static QString nomeDe(Tipo tipo);
    // "silencio", "corta" or "lento=<ms>" as a network fault's mode; empty when it is none of them.
    static QString modoDeNome(const QString &nome);

    explicit FalhaLinha(QObject *parent = nullptr);
    ~FalhaLinha() override;

    // Puts a relay of this process between the station and a peer at host:porta: the port on loopback (`endereco`,
    // `portaLocal` or a free one) the station is to reach instead, 0 when it could not listen (the reason in the
    // text). A peer may have several relays (a primary and its standby): a fault acts on all of them.
    quint16 interpor(Par par, const QString &host, quint16 porta, QString &erro,
        const QHostAddress &endereco = QHostAddress::LocalHost, quint16 portaLocal = 0);
    // The folder of the primary and standby clusters that tools/sim/pg-standby.sh made, for a failover.
    void definirStandby(const QString &pasta) { m_standby = pasta; }
    // What the faults act on; an error text when one of `tipos` cannot be put to this run.
    QString preparar(const QList<Tipo> &tipos, const QSqlDatabase &banco, ImpressoraMedida *impressora,
        AlimentadorLinha *alimentador);

    // Puts the fault to the line now; false while one is under way.
    bool comecar(const Falha &falha);
    // Ends the fault under way at once (the run is over).
    void encerrar();
    bool emCurso() const { return m_emCurso; }
    // The conveyor is away: the next box waits for it.
    bool seguraAlimentacao() const;
    bool aconteceu() const { return !m_ocorrencias.isEmpty(); }
    const QList<Ocorrencia> &ocorrencias() const { return m_ocorrencias; }

    // What the station showed the operator (a status, a message); `reacao` when it is the station reacting to a
    // fault (the database unavailable, a refused box).
    void mostrado(const QString &texto, bool reacao);

    // The faults of the run, one line each: when, how long, how soon the station noticed, what was shown.
    QStringList relato(Relogio::time_point inicioRodada) const;
    QJsonArray relatoJson(Relogio::time_point inicioRodada) const;

signals:
    // The fault is over (the server takes sessions again, the printer listens, the conveyor is back, the network
    // forwards again).
    void terminou();

private:
    void sessoes(bool aceitar);
    void rede(Par par, const QString &comando);
    void failover();
    void fim();

    bool m_emCurso = false;
    QList<Ocorrencia> m_ocorrencias;
    QSqlDatabase m_banco;
    QString m_nomeBanco;
    QString m_conexaoAdmin;
    QString m_standby;
    ImpressoraMedida *m_impressora = nullptr;
    AlimentadorLinha *m_alimentador = nullptr;
    // The relays live on a thread of their own: the runner's thread blocks in its own statements.
    std::unique_ptr<QThread> m_threadRede;
    QList<sim::ReleRede *> m_redes[3];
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
