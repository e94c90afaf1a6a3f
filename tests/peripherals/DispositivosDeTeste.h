#pragma once

#include "AvisoPeriferico.h"

#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace korva::test {

// A pseudo-terminal pair made by socat, wired as a serial cable: what is written on one end is read on the
// other. Ends when the object goes.
class ParSerial
{
public:
    ParSerial() = default;
    ~ParSerial();
    ParSerial(const ParSerial &) = delete;
    ParSerial &operator=(const ParSerial &) = delete;

    // Starts socat and waits (bounded) until both ends exist. False, with the reason in erro, otherwise.
    bool iniciar();

    QString a;
    QString b;
    QString erro;

private:
    QProcess m_socat;
};

// One of the simulators in tools/sim, started with its arguments; ready once it printed "PRONTO".
class Simulador
{
public:
    ~Simulador();
    bool iniciar(const QString &programa, const QStringList &argumentos);
    // The scale simulator on a serial device, sending its default frame every 20 ms.
    bool balancaEm(const QString &dispositivo);
    // The TCP port a simulator listening on port 0 picked.
    quint16 porta() const { return m_porta; }
    void comando(const QString &linha);
    // The whole lines it printed after "PRONTO", as far as they have arrived.
    QStringList saida();
    QString erro;

private:
    QProcess m_processo;
    quint16 m_porta = 0;
    QByteArray m_pendente;
    QStringList m_saida;
};

// Records the device warnings while it lives, in place of the message window.
class AvisosGravados
{
public:
    AvisosGravados();
    ~AvisosGravados();
    // The texts recorded so far, emptying the record.
    QStringList tomar();
    QList<peripherals::AvisoPeriferico> tomarAvisos();

private:
    QMutex m_mutex;
    QList<peripherals::AvisoPeriferico> m_avisos;
    peripherals::Avisador m_anterior;
};

// Sends this process' temporary and runtime folders and user settings to a folder of its own, so that "PORT.INI",
// print files and the port aliases of a test never touch the user's.
void isolarPastasDoUsuario(const QString &pasta);
// Points COMn at a device through the port-alias setting; an empty device removes the alias.
void definirAlias(const QString &porta, const QString &dispositivo);
void limparAliases();

} // namespace korva::test
