#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace korva::sim {

// The simulated Asuan PLC of tools/sim/plc (an OPC UA server on node-opcua), on a free loopback port, for the
// tests, the benchmarks and korva-linha. Ends with the object, or with the process that started it.
class PlcSimulado
{
public:
    PlcSimulado() = default;
    ~PlcSimulado();
    PlcSimulado(const PlcSimulado &) = delete;
    PlcSimulado &operator=(const PlcSimulado &) = delete;

    // Why the simulated PLC cannot run on this machine (no Node.js), empty when it can: the reason to skip.
    static QString semNode();

    // Where its notices go instead of this process' standard error (one line per box presented); before iniciar().
    void noticiasEm(const QString &arquivo);
    // Options of korva-sim-plc.js ("--seguranca", "--usuario", "nome:senha", "--certificado-vencido"); before
    // iniciar().
    QStringList opcoes;
    // With "--seguranca": the PLC's certificate (a PEM file), once it listens.
    QString certificado() const { return m_certificado; }
    // Starts it and waits (bounded) until it listens. False, with the reason in erro, otherwise.
    bool iniciar();
    // Waits for it to listen again after "reinicia".
    bool aguardarPronto(int milissegundos);
    // One command line: caixa <texto>, falha, pausa, continua, reinicia [ms].
    void comando(const QString &linha);
    // Freezes and thaws the process: a PLC that holds its connections and answers nothing.
    void congelar();
    void descongelar();

    QString url() const;
    QString erro;

private:
    QProcess m_processo;
    QString m_noticias;
    QByteArray m_saida;
    quint16 m_porta = 0;
    QString m_certificado;
};

} // namespace korva::sim
