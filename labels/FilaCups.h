#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The print system (CUPS, through libcups; CUPS_SERVER names another server or socket).
namespace korva::labels {

// Queue names, in the print system's order.
QStringList FilasImpressao();

// The process-wide current printer: the print system's default queue until a raw text selects another. Empty when
// there is none.
QString ImpressoraAtual();
void DefinirImpressoraAtual(const QString &impressora);

// Makes the first queue whose name contains fragment (ignoring case) the current printer; without one the current
// printer stays. Returns the current printer.
QString SelecionarImpressora(const QString &fragmento);

// The step of a queue job that failed, with the print system's code and reason.
struct FalhaFila
{
    enum Etapa { Abrir, Adicionar, Transferir, Escalonar } etapa;
    int codigo = 0;
    QString motivo;
};

// Queues bytes as a raw job on a queue; the job is cancelled when a step after its creation fails.
std::optional<FalhaFila> EnviarTrabalhoFila(const QString &fila, const QByteArray &dados, const QString &titulo);

// The plant's message for a failed queue job.
QString mensagemFalhaFila(const FalhaFila &falha);

} // namespace korva::labels
