#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

namespace korva::sim {
class EsteiraSimulada;
class PlcSimulado;
}

namespace korva::linha {

// A box the runner feeds: a free pre-label of the line with its product's code and gross weight.
struct CaixaAlimentada
{
    qint64 preEtiqueta = 0;
    QString alfa;
    QString produto;
    double quilos = 0;
};

// The free pre-labels of a line (no recorded box yet, not a sample), lowest first, at most `quantas`. With
// `criar`, the missing ones are added above the plant's highest pre-label, copies of the line's last one.
QList<CaixaAlimentada> caixasLivres(qint64 linha, int quantas, bool criar);

// Feeds the line's boxes as its equipment would: through a conveyor simulator run in this process (Torfresma, WR
// Automação, Aplipack), through the simulated PLC of an Asuan line started as a child process, or by writing to the
// FIFO of a running demo device (the simulated serial reader's texts, the simulated PLC's "caixa" commands). Each
// call of proxima() sends the next box; lives on the GUI thread.
class AlimentadorLinha : public QObject
{
    Q_OBJECT
public:
    // fornecedor: the line's supplier ("" for a serial station); porta: the station's conveyor port; fifo: the
    // running device to feed instead of a simulator of this process.
    AlimentadorLinha(const QString &fornecedor, quint16 porta, const QString &fifo, QList<CaixaAlimentada> caixas,
        QObject *parent = nullptr);
    ~AlimentadorLinha() override;

    // Starts the simulator (the PLC waits until it listens, seconds); false with the reason in erro().
    bool iniciar();
    QString erro() const { return m_erro; }
    // The port the station reaches the simulator on (an Aplipack conveyor listens on a free one).
    quint16 porta() const { return m_porta; }
    // The address of the simulated PLC this feeder started, empty otherwise.
    QString urlPlc() const;
    // Where the simulated PLC's notices go (default: this process' standard error); before iniciar().
    QString noticiasPlc;
    // Options of the simulated PLC (korva-sim-plc.js: "--seguranca"...); before iniciar().
    QStringList opcoesPlc;
    // The certificate of the simulated PLC this feeder started with "--seguranca" (a PEM file), empty otherwise.
    QString certificadoPlc() const;
    // Sends the next box; false when none is left.
    bool proxima();
    // A command for the simulated conveyor ("reiniciar 3000"); an empty one asks whether there is one.
    bool comandoEsteira(const QString &linha);
    qsizetype enviadas() const { return m_proxima; }
    // The pre-labels of the boxes sent so far.
    QList<qint64> preEtiquetasEnviadas() const;
    qsizetype total() const { return m_caixas.size(); }

signals:
    // The simulated conveyor has its connection: boxes sent now reach the station.
    void pronto();

private:
    bool escreverFifo(const QByteArray &texto);

    QString m_fornecedor;
    quint16 m_porta;
    QString m_fifo;
    QList<CaixaAlimentada> m_caixas;
    qsizetype m_proxima = 0;
    QString m_erro;
    std::unique_ptr<sim::EsteiraSimulada> m_esteira;
    std::unique_ptr<sim::PlcSimulado> m_plc;
};

} // namespace korva::linha
