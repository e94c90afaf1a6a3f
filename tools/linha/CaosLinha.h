#pragma once

#include "FalhaLinha.h"

#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QTimer>

namespace korva::linha {

// Random faults put to a running line at random moments, one at a time: a kind among those the run can take, a
// network's mode and a length drawn from a generator seeded once, so that a seed makes a run repeatable as far as
// the faults go (their moments follow the line's boxes). A failover comes at most once (there is no second
// standby). Lives on the runner's thread.
class CaosLinha : public QObject
{
    Q_OBJECT
public:
    CaosLinha(FalhaLinha &falha, QList<FalhaLinha::Tipo> tipos, quint32 semente, QObject *parent = nullptr);

    // The first fault comes some seconds from now.
    void iniciar();
    // A box was answered: a fault that is due starts now, between two boxes.
    void caixaConcluida();

private:
    void agendar();
    FalhaLinha::Falha sortear();

    FalhaLinha &m_falha;
    QList<FalhaLinha::Tipo> m_tipos;
    QRandomGenerator m_sorte;
    QTimer m_relogio;
    bool m_devida = false;
};

} // namespace korva::linha
